// SPDX-License-Identifier: Zlib
#include "tty_modes.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "machine/host.h"
#include "machine/machine.h"
#include "detection.h"
#include "encoders/kitty.h"

namespace {

// All zero before OpenTty: nothing open, nothing taken.
struct TtyState {
  int fd;
  struct termios saved;
  struct termios raw;
  // Read by the signal handlers.
  volatile sig_atomic_t opened;     // fd is open and saved holds its settings
  volatile sig_atomic_t taken;      // TakeTty ran and ReleaseTty has not
  volatile sig_atomic_t alternate;  // the alternate screen is shown
  volatile sig_atomic_t protocol;   // a Graphics
  volatile sig_atomic_t frameOpen;  // a frame is being written, or was cut off
  volatile sig_atomic_t brokenOff;  // a Ctrl-Break cut a write short
  volatile sig_atomic_t stalled;    // a brief wait ran out since the last whole write
};
TtyState tty;

const char kEnterGraphics[] = "\x1b[?1049h\x1b[?25l\x1b[?7l";
// The picture is cleared before the switch back: where there is no alternate
// screen (GNU screen as it starts, the Linux console) the switch does
// nothing, and what follows (a report, the shell) would land on the picture.
const char kLeaveGraphics[] = "\x1b[?7h\x1b[?25h\x1b[0m\x1b[H\x1b[2J\x1b[?1049l";
// Ends a frame that was cut off mid-way: ST for an image string, then the
// synchronised update and the attributes. A frame written whole ends them
// itself, so a clean way out sends neither.
const char kEndImage[] = "\x1b\\";
const char kEndFrame[] = "\x1b[0m\x1b[?2026l";

const int kBriefWaitMs = 100;

bool WriteText(const char* text, TtyWait wait) { return WriteToTty(text, strlen(text), wait); }

// Async-signal-safe. The descriptor does not block, so every wait is the
// poll() here, which a signal cuts short (Ctrl-Break never restarts it).
bool Write(const uint8_t* bytes, size_t count, TtyWait wait, bool framePart) {
  if (wait == kWaitWhileTaken && tty.brokenOff) wait = kWaitBriefly;
  if (wait == kWaitBriefly && tty.stalled) wait = kNoWait;
  long deadline = wait == kWaitBriefly ? NowMs() + kBriefWaitMs : 0;
  while (count > 0) {
    if (framePart && !tty.frameOpen) return false;
    ssize_t wrote = write(tty.fd, bytes, count);
    if (wrote > 0) {
      bytes += wrote;
      count -= static_cast<size_t>(wrote);
      continue;
    }
    if (wrote == 0 || (errno != EAGAIN && errno != EINTR)) return false;
    // A Ctrl-Break while the terminal takes nothing ends the wait: the
    // run is to end, and the rest of what was being written with it. Looked
    // at before each wait too, since one that came before the write began
    // (at a key wait) wakes no poll().
    if (wait == kWaitWhileTaken && BreakRequested) {
      tty.brokenOff = 1;
      return false;
    }
    if (errno == EAGAIN) {
      if (wait == kNoWait) return false;
      int timeout = -1;
      if (wait == kWaitBriefly) {
        long left = deadline - NowMs();
        if (left <= 0) {
          tty.stalled = 1;
          return false;
        }
        timeout = static_cast<int>(left);
      }
      struct pollfd fd = {tty.fd, POLLOUT, 0};
      if (poll(&fd, 1, timeout) > 0 && (fd.revents & (POLLHUP | POLLERR | POLLNVAL))) return false;
    }
  }
  tty.stalled = 0;
  return true;
}

// Async-signal-safe. With SIGTTOU held, so that a change made while a shell
// has already taken the terminal back (a whole job stopped at once) is not
// itself stopped half-way.
void ApplySettings(const struct termios* settings) {
  sigset_t hold, previous;
  sigemptyset(&hold);
  sigaddset(&hold, SIGTTOU);
  sigprocmask(SIG_BLOCK, &hold, &previous);
  tcsetattr(tty.fd, TCSANOW, settings);
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace

bool OpenTty() {
  // A description of our own, so that O_NONBLOCK is nobody else's.
  int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  if (tcgetattr(fd, &tty.saved) != 0) {
    close(fd);
    return false;
  }
  tty.fd = fd;
  tty.raw = tty.saved;
  // Raw input with no signal keys, but a line break (a terminal's break key
  // on a serial line) still raises SIGINT: that is Ctrl-Break.
  tty.raw.c_iflag &= ~(IGNBRK | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | INPCK);
  tty.raw.c_iflag |= BRKINT;
  tty.raw.c_oflag &= ~OPOST;
  tty.raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  tty.raw.c_cc[VMIN] = 0;
  tty.raw.c_cc[VTIME] = 0;
  tty.opened = 1;
  return true;
}

int Tty() { return tty.fd; }

void TakeTty() {
  tty.taken = 1;
  tcsetattr(tty.fd, TCSANOW, &tty.raw);
}

void GiveTtyBack(TtyWait wait) {
  if (!tty.opened) return;
  LeaveGraphicsScreen(wait);
  ApplySettings(&tty.saved);
}

void ReleaseTty(TtyWait wait) {
  GiveTtyBack(wait);
  tty.taken = 0;
}

bool RetakeTty(bool graphics) {
  if (!tty.taken || tcgetpgrp(tty.fd) != getpgrp()) return false;
  ApplySettings(&tty.raw);
  if (graphics && !tty.alternate) EnterGraphicsScreen(kWaitWhileTaken);
  return true;
}

bool WriteToTty(const void* bytes, size_t count, TtyWait wait) {
  return Write(static_cast<const uint8_t*>(bytes), count, wait, false);
}

void CutWaitsShort() { tty.brokenOff = 1; }

bool WriteFramePart(const void* bytes, size_t count) {
  return Write(static_cast<const uint8_t*>(bytes), count, kWaitWhileTaken, true);
}

bool TtyGone() {
  struct pollfd fd = {tty.fd, 0, 0};
  return poll(&fd, 1, 0) > 0 && (fd.revents & (POLLHUP | POLLERR | POLLNVAL));
}

TtySize QueryTtySize() {
  struct winsize size;
  if (ioctl(tty.fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0)
    return TtySize{size.ws_col, size.ws_row, size.ws_xpixel, size.ws_ypixel};
  return TtySize{80, 24, 0, 0};
}

void EnterGraphicsScreen(TtyWait wait) {
  WriteText(kEnterGraphics, wait);
  tty.alternate = 1;
}

void LeaveGraphicsScreen(TtyWait wait) {
  if (!tty.alternate) return;
  if (tty.frameOpen) {
    // Closed first, so that a frame write this cut short sends no more.
    tty.frameOpen = 0;
    if (tty.protocol != kBlocks) WriteText(kEndImage, wait);
    WriteText(kEndFrame, wait);
  }
  if (tty.protocol == kKitty) WriteText(kKittyDelete, wait);
  WriteText(kLeaveGraphics, wait);
  tty.alternate = 0;
}

bool GraphicsScreenShown() { return tty.alternate; }

void SetPictureProtocol(Graphics graphics) { tty.protocol = graphics; }

void FrameStarted() { tty.frameOpen = 1; }

void FrameFinished() { tty.frameOpen = 0; }

bool FrameIsOpen() { return tty.frameOpen; }
