#include "tty_modes.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "machine/host.h"
#include "tty/kitty.h"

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
};
TtyState tty;

const char kEnterGraphics[] = "\x1b[?1049h\x1b[?25l\x1b[?7l";
const char kLeaveGraphics[] = "\x1b[?7h\x1b[?25h\x1b[?1049l";
// Ends a frame that was cut off mid-way: ST for an image string, then the
// synchronised update and the attributes. A frame written whole ends them
// itself, so a clean way out sends neither.
const char kEndImage[] = "\x1b\\";
const char kEndFrame[] = "\x1b[0m\x1b[?2026l";

bool WriteText(const char* text) { return WriteToTty(text, strlen(text)); }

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
  int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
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

void GiveTtyBack() {
  if (!tty.opened) return;
  LeaveGraphicsScreen();
  ApplySettings(&tty.saved);
}

void ReleaseTty() {
  GiveTtyBack();
  tty.taken = 0;
}

bool RetakeTty(bool graphics) {
  if (!tty.taken || tcgetpgrp(tty.fd) != getpgrp()) return false;
  ApplySettings(&tty.raw);
  if (graphics && !tty.alternate) EnterGraphicsScreen();
  return true;
}

bool WriteToTty(const void* bytes, size_t count) { return WriteAll(tty.fd, bytes, count); }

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

void EnterGraphicsScreen() {
  WriteText(kEnterGraphics);
  tty.alternate = 1;
}

void LeaveGraphicsScreen() {
  if (!tty.alternate) return;
  if (tty.frameOpen) {
    if (tty.protocol != kBlocks) WriteText(kEndImage);
    WriteText(kEndFrame);
    tty.frameOpen = 0;
  }
  if (tty.protocol == kKitty) WriteText(kKittyDelete);
  WriteText(kLeaveGraphics);
  tty.alternate = 0;
}

bool GraphicsScreenShown() { return tty.alternate; }

void SetPictureProtocol(Graphics graphics) { tty.protocol = graphics; }

void FrameStarted() { tty.frameOpen = 1; }

void FrameFinished() { tty.frameOpen = 0; }
