// The backend for the terminal the program was started from. Graphics mode
// is the alternate screen, drawn in truecolour half blocks (or, when asked
// for, kitty or sixel images); text mode is the main screen, where the
// shell carries on. Output goes to /dev/tty, never to standard output.
//
// The keyboard is the tty in raw mode with ISIG off, so Ctrl-C is an
// ordinary key; Ctrl-Break is SIGINT sent to the process. Every way out
// gives the terminal back as it was: the restore routine runs on exit, on a
// failure report and from the handlers of the signals that end a process.

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <vector>

#include "../backend.h"
#include "../tty_text.h"
#include "capabilities.h"
#include "frame_encoder.h"
#include "key_decoder.h"

namespace {

// Signals that end the process: the terminal is restored, then the signal
// does what it would have done.
const int kEndingSignals[] = {SIGTERM, SIGHUP,  SIGQUIT, SIGSEGV, SIGBUS,  SIGFPE,
                              SIGILL,  SIGABRT, SIGTRAP, SIGSYS,  SIGXCPU, SIGXFSZ,
                              SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGPIPE};

// More than the key queue holds.
const unsigned kTypedKept = 16;

struct TerminalState {
  int tty = -1;
  int wakeup[2] = {-1, -1};  // the signal handlers write a byte here to end a poll()
  struct termios saved = {};
  struct termios raw = {};
  // Read by the signal handlers.
  volatile sig_atomic_t open = 0;       // Open succeeded and Close has not run
  volatile sig_atomic_t alternate = 0;  // the alternate screen is shown
  volatile sig_atomic_t graphics = kBlocks;
  volatile sig_atomic_t resized = 0;
  volatile sig_atomic_t resumed = 0;
  volatile sig_atomic_t frameOpen = 0;  // a frame's bytes are being written, or were cut off
  uint16_t columns = 80;
  uint16_t rows = 24;
  uint16_t pixelWidth = 0;  // of the whole window, 0 when the terminal does not say
  uint16_t pixelHeight = 0;
  uint16_t cellWidth = 0;  // as the terminal answered, 0 when it did not
  uint16_t cellHeight = 0;
  uint16_t sixelMaxWidth = 0;
  uint16_t sixelMaxHeight = 0;
  KeyDecoder decoder = {};
  uint32_t typed[kTypedKept] = {};  // what the last keys queued were typed as
  unsigned typedCount = 0;
  long lastByteMs = 0;  // when the decoder was last fed
  std::vector<uint8_t> output;
  // The picture last sent, so that each is sent once.
  bool shownValid = false;
  uint8_t shown[kVideoBytes];
  uint8_t shownColours[kColourTableBytes];
  char text[kTextRowsBytes] = {};
  struct sigaction previous[NSIG] = {};
};
TerminalState terminal;

// Async-signal-safe. False when the terminal took no more.
bool WriteText(const char* text) { return WriteAll(terminal.tty, text, strlen(text)); }

// Alternate screen, cursor hidden, autowrap off.
const char kEnterGraphics[] = "\x1b[?1049h\x1b[?25l\x1b[?7l";
// Ends a frame that was cut off mid-way: ST for an image string, then the
// synchronised update and the attributes. A frame written whole ends them
// itself.
const char kEndImage[] = "\x1b\\";
const char kEndFrame[] = "\x1b[0m\x1b[?2026l";
const char kLeaveGraphics[] = "\x1b[?7h\x1b[?25h\x1b[?1049l";
// The parts of the screen the picture does not cover are black, as on the PC.
const char kClearBlack[] = "\x1b[0;48;2;0;0;0m\x1b[2J\x1b[0m";

void EnterGraphicsScreen() {
  WriteText(kEnterGraphics);
  terminal.alternate = 1;
}

// Async-signal-safe.
void LeaveGraphicsScreen() {
  if (!terminal.alternate) return;
  if (terminal.frameOpen) {
    if (terminal.graphics != kBlocks) WriteText(kEndImage);
    WriteText(kEndFrame);
    terminal.frameOpen = 0;
  }
  if (terminal.graphics == kKitty) WriteText(kKittyDelete);
  WriteText(kLeaveGraphics);
  terminal.alternate = 0;
}

// Async-signal-safe. With SIGTTOU held, so that a change made while a shell
// has already taken the terminal back (a whole job stopped at once) is not
// itself stopped half-way.
void ApplySettings(const struct termios* settings) {
  sigset_t hold, previous;
  sigemptyset(&hold);
  sigaddset(&hold, SIGTTOU);
  sigprocmask(SIG_BLOCK, &hold, &previous);
  tcsetattr(terminal.tty, TCSANOW, settings);
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

// Async-signal-safe: puts the terminal back as it was at the start, and
// leaves the state so that doing it again is harmless.
void GiveTerminalBack() {
  if (terminal.tty < 0) return;
  LeaveGraphicsScreen();
  ApplySettings(&terminal.saved);
}

// Async-signal-safe, and leaves errno as it was for the code interrupted.
void Wake() {
  int saved = errno;
  char byte = 0;
  ssize_t ignored = write(terminal.wakeup[1], &byte, 1);
  (void)ignored;
  errno = saved;
}

void OnBreak(int) {
  BreakRequested = 1;
  Wake();
}

void OnResize(int) {
  terminal.resized = 1;
  Wake();
}

void OnStopHandler(struct sigaction* action);

// Async-signal-safe: takes the terminal again after a stop, and has the
// main loop redraw. A run continued in the background leaves the terminal
// to the shell; its first read stops it again, until it is in front.
void RetakeTerminal() {
  if (!terminal.open) return;
  struct sigaction stop;
  OnStopHandler(&stop);
  sigaction(SIGTSTP, &stop, nullptr);
  if (tcgetpgrp(terminal.tty) != getpgrp()) return;
  ApplySettings(&terminal.raw);
  if (Machine().videoMode == kGraphicsMode && !terminal.alternate) EnterGraphicsScreen();
  terminal.resumed = 1;
  Wake();
}

void OnStop(int) {
  int saved = errno;
  GiveTerminalBack();
  signal(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);
  // The process stops here, once the signal is let through, until SIGCONT.
  // In an orphaned process group the system drops the stop instead, and
  // the run simply goes on.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  RetakeTerminal();
  errno = saved;
}

// A continue without our own stop before it (SIGSTOP, or a shell that
// changed the settings meanwhile) also retakes the terminal.
void OnContinue(int) {
  int saved = errno;
  RetakeTerminal();
  errno = saved;
}

void OnEndingSignal(int number) {
  GiveTerminalBack();
  terminal.open = 0;
  sigaction(number, &terminal.previous[number], nullptr);
  // Pending until this handler returns; then the signal's own action runs
  // (for a fault, the faulting instruction runs again and faults again).
  raise(number);
}

void OnStopHandler(struct sigaction* action) {
  memset(action, 0, sizeof *action);
  action->sa_handler = OnStop;
  sigemptyset(&action->sa_mask);
  action->sa_flags = SA_RESTART;
}

void Install(int number, void (*handler)(int)) {
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  sigfillset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(number, &action, &terminal.previous[number]);
}

void InstallHandlers() {
  // Ctrl-Break is ours even where SIGINT came ignored (a shell's background
  // job), since that is the only way to send it.
  Install(SIGINT, OnBreak);
  Install(SIGWINCH, OnResize);
  Install(SIGCONT, OnContinue);
  struct sigaction stop;
  OnStopHandler(&stop);
  sigaction(SIGTSTP, &stop, &terminal.previous[SIGTSTP]);
  for (int number : kEndingSignals) {
    struct sigaction current;
    sigaction(number, nullptr, &current);
    // A signal ignored at the start (nohup) stays ignored and ends nothing.
    if (current.sa_handler == SIG_IGN) continue;
    Install(number, OnEndingSignal);
  }
}

void QuerySize() {
  struct winsize size;
  if (ioctl(terminal.tty, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    terminal.columns = size.ws_col;
    terminal.rows = size.ws_row;
    terminal.pixelWidth = size.ws_xpixel;
    terminal.pixelHeight = size.ws_ypixel;
  }
}

long NowMs() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

// The terminal went away under us: end as a hangup would, even where
// SIGHUP is ignored, rather than wait on a terminal that will never answer.
void HangUp() {
  GiveTerminalBack();
  terminal.open = 0;
  signal(SIGHUP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGHUP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGHUP);
  _exit(128 + SIGHUP);
}

bool TerminalGone() {
  struct pollfd fd = {terminal.tty, 0, 0};
  return poll(&fd, 1, 0) > 0 && (fd.revents & (POLLHUP | POLLERR | POLLNVAL));
}

// Writes to the terminal; false when it took no more. A terminal that has
// gone ends the run.
bool Send(const void* bytes, size_t count) {
  if (WriteAll(terminal.tty, bytes, count)) return true;
  if (TerminalGone()) HangUp();
  return false;
}

// Nothing has been drawn since the mode was set. Such a frame is not sent:
// it would show colour 0 everywhere for the moment until the first picture
// comes (the black the screen was cleared to shows instead).
bool NothingDrawn(const MachineState& m) {
  for (size_t i = 0; i < kVideoBytes; ++i)
    if (m.video[i]) return false;
  return true;
}

// Sends the picture, unless it is the one last sent (again is true after
// the screen was cleared) or nothing is on it yet.
void DrawPicture(bool again) {
  const MachineState& m = Machine();
  if (!again && terminal.shownValid && memcmp(terminal.shown, m.video, kVideoBytes) == 0 &&
      memcmp(terminal.shownColours, m.colourTable, kColourTableBytes) == 0)
    return;
  memcpy(terminal.shown, m.video, kVideoBytes);
  memcpy(terminal.shownColours, m.colourTable, kColourTableBytes);
  terminal.shownValid = true;
  if (NothingDrawn(m)) return;
  CellGrid grid = FitGrid(terminal.columns, terminal.rows);
  switch (terminal.graphics) {
    case kKitty:
      EncodeKitty(m.video, m.colourTable, grid, &terminal.output);
      break;
    case kSixel: {
      uint16_t cellWidth = terminal.cellWidth, cellHeight = terminal.cellHeight;
      if (!cellWidth || !cellHeight) {
        cellWidth = terminal.pixelWidth / terminal.columns;
        cellHeight = terminal.pixelHeight / terminal.rows;
      }
      SixelSize size = FitSixel(terminal.columns, terminal.rows, cellWidth, cellHeight, terminal.sixelMaxWidth,
                                terminal.sixelMaxHeight);
      EncodeSixel(m.video, m.colourTable, size.width, size.height, &terminal.output);
      break;
    }
    default:
      EncodeHalfBlocks(m.video, m.colourTable, grid, &terminal.output);
  }
  terminal.frameOpen = 1;
  // Cut off, the frame stays open for the way out to close.
  if (Send(terminal.output.data(), terminal.output.size())) terminal.frameOpen = 0;
}

// The rows first to last of the text screen, on the main screen, then the
// cursor.
bool DrawText(uint8_t first, uint8_t last) {
  size_t length = EncodeTextRows(Machine(), first, last, terminal.columns, terminal.rows, terminal.text);
  return Send(terminal.text, length);
}

// Clears the graphics screen to black, the kitty image with it.
void ClearGraphicsScreen() {
  if (terminal.graphics == kKitty) Send(kKittyDelete, strlen(kKittyDelete));
  Send(kClearBlack, strlen(kClearBlack));
}

void Redraw() {
  if (Machine().videoMode == kGraphicsMode) {
    ClearGraphicsScreen();
    DrawPicture(true);
  } else {
    DrawText(0, kTextRows - 1);
  }
}

// The queue holds the last keys it took, so the last entries here are the
// keys still queued: what they were typed as, for handing them back.
void QueueDecodedKey(KeyEntry key, uint32_t typed, void*) {
  if (!QueueKey(key)) return;
  terminal.typed[terminal.typedCount++ % kTypedKept] = typed;
}

void ReadKeys() {
  uint8_t bytes[256];
  for (;;) {
    ssize_t got = read(terminal.tty, bytes, sizeof bytes);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno == EIO) HangUp();
    if (got <= 0) return;
    terminal.lastByteMs = NowMs();
    DecodeKeys(&terminal.decoder, bytes, static_cast<size_t>(got), QueueDecodedKey, nullptr);
    if (got < static_cast<ssize_t>(sizeof bytes)) return;
  }
}

// Acts on what the signal handlers left.
void ServiceSignals() {
  DeliverPendingBreak();
  if (terminal.resized || terminal.resumed) {
    bool resumed = terminal.resumed;
    terminal.resized = 0;
    terminal.resumed = 0;
    QuerySize();
    if (resumed || Machine().videoMode == kGraphicsMode) Redraw();
  }
}

// Waits in poll() until input comes, a signal wakes it or timeoutMs passes
// (-1: no limit), then takes in what came. A lone Esc is settled once
// kEscapeTimeoutMs have passed without a byte.
void PullInput(int timeoutMs) {
  ServiceSignals();
  if (DecoderIsWaiting(&terminal.decoder)) {
    long left = terminal.lastByteMs + kEscapeTimeoutMs - NowMs();
    if (left < 0) left = 0;
    if (timeoutMs < 0 || left < timeoutMs) timeoutMs = static_cast<int>(left);
  }
  struct pollfd fds[2] = {{terminal.tty, POLLIN, 0}, {terminal.wakeup[0], POLLIN, 0}};
  int ready = poll(fds, 2, timeoutMs);
  if (ready > 0 && (fds[1].revents & POLLIN)) {
    char drain[64];
    while (read(terminal.wakeup[0], drain, sizeof drain) > 0) {
    }
  }
  // A terminal that has gone away reads as ready, with nothing to read,
  // for ever.
  if (ready > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))) HangUp();
  if (ready > 0 && (fds[0].revents & POLLIN)) ReadKeys();
  if (DecoderIsWaiting(&terminal.decoder) && NowMs() - terminal.lastByteMs >= kEscapeTimeoutMs)
    ExpireKeys(&terminal.decoder, QueueDecodedKey, nullptr);
  ServiceSignals();
}

// auto (the default) or the drawing asked for.
bool ParseGraphicsSetting(bool* automatic, Graphics* graphics) {
  const char* setting = getenv("TEXTFX_TERMINAL_GRAPHICS");
  *automatic = false;
  *graphics = kBlocks;
  if (!setting || !*setting || strcmp(setting, "auto") == 0) {
    *automatic = true;
    return true;
  }
  if (strcmp(setting, "blocks") == 0) return true;
  if (strcmp(setting, "kitty") == 0) {
    *graphics = kKitty;
    return true;
  }
  if (strcmp(setting, "sixel") == 0) {
    *graphics = kSixel;
    return true;
  }
  fprintf(stderr, "textfx: TEXTFX_TERMINAL_GRAPHICS=\"%s\" is not one of: auto blocks kitty sixel\n", setting);
  return false;
}

bool StartsWith(const char* text, const char* prefix) { return text && strncmp(text, prefix, strlen(prefix)) == 0; }

// tmux and screen drop image protocols: inside them, half blocks are all
// there is.
bool Multiplexed() {
  const char* tmux = getenv("TMUX");
  const char* screen = getenv("STY");
  const char* term = getenv("TERM");
  return (tmux && *tmux) || (screen && *screen) || StartsWith(term, "screen") || StartsWith(term, "tmux");
}

void PassToDecoder(const uint8_t* bytes, size_t count, void*) {
  terminal.lastByteMs = NowMs();
  DecodeKeys(&terminal.decoder, bytes, count, QueueDecodedKey, nullptr);
}

// Asks the terminal what it draws and waits for the answers, at most
// kDetectionMs for one that answers nothing; keys typed meanwhile are kept.
// Late answers are dropped whole by the key decoder.
const int kDetectionMs = 100;
TerminalCapabilities Detect() {
  ReplyScanner scanner;
  memset(&scanner, 0, sizeof scanner);
  if (!Send(kCapabilityQuestions, strlen(kCapabilityQuestions))) return scanner.found;
  long deadline = NowMs() + kDetectionMs;
  while (!scanner.found.answered) {
    long left = deadline - NowMs();
    if (left <= 0) break;
    struct pollfd fd = {terminal.tty, POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(left)) <= 0) continue;
    if (fd.revents & (POLLHUP | POLLERR | POLLNVAL)) HangUp();
    uint8_t bytes[256];
    ssize_t got = read(terminal.tty, bytes, sizeof bytes);
    if (got < 0 && errno == EIO) HangUp();
    if (got > 0) ScanReplies(&scanner, bytes, static_cast<size_t>(got), PassToDecoder, nullptr);
  }
  FinishScanning(&scanner, PassToDecoder, nullptr);
  return scanner.found;
}

OpenResult Open() {
  bool automatic;
  Graphics asked;
  if (!ParseGraphicsSetting(&automatic, &asked)) return kRefused;
  bool multiplexed = Multiplexed();
  int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return kUnavailable;
  if (tcgetattr(tty, &terminal.saved) != 0 || pipe(terminal.wakeup) != 0) {
    close(tty);
    return kUnavailable;
  }
  for (int fd : terminal.wakeup) {
    fcntl(fd, F_SETFL, O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  terminal.tty = tty;
  terminal.graphics = kBlocks;
  terminal.decoder = NewKeyDecoder();
  terminal.raw = terminal.saved;
  // Raw input with no signal keys, but a line break (a terminal's break key
  // on a serial line) still raises SIGINT: that is Ctrl-Break.
  terminal.raw.c_iflag &= ~(IGNBRK | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | INPCK);
  terminal.raw.c_iflag |= BRKINT;
  terminal.raw.c_oflag &= ~OPOST;
  terminal.raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  terminal.raw.c_cc[VMIN] = 0;
  terminal.raw.c_cc[VTIME] = 0;
  QuerySize();
  InstallHandlers();
  terminal.open = 1;
  tcsetattr(tty, TCSANOW, &terminal.raw);
  // Asked with echo off, so the answers never show. The Linux console has
  // neither protocol and would show the questions.
  TerminalCapabilities found = {};
  if (!multiplexed && (automatic || asked == kSixel) && !StartsWith(getenv("TERM"), "linux")) found = Detect();
  terminal.graphics = ChooseGraphics(automatic, asked, found, multiplexed);
  terminal.cellWidth = found.cellWidth;
  terminal.cellHeight = found.cellHeight;
  terminal.sixelMaxWidth = found.sixelMaxWidth;
  terminal.sixelMaxHeight = found.sixelMaxHeight;
  return kOpened;
}

// The keys still queued go back to the terminal's input, so the next reader
// (the shell) gets them, as it would on the PC: printable characters only,
// as typed (see HandedBackBytes). Done while echo is still off; where the
// system forbids it (TIOCSTI), they are lost.
void LeaveUntakenKeys() {
  KeyEntry key;
  unsigned left = 0;
  while (TakeQueuedKey(&key)) ++left;
  if (left > kTypedKept || left > terminal.typedCount) return;
  for (unsigned k = terminal.typedCount - left; k < terminal.typedCount; ++k) {
    uint8_t bytes[4];
    size_t length = HandedBackBytes(terminal.typed[k % kTypedKept], bytes);
    for (size_t i = 0; i < length; ++i) ioctl(terminal.tty, TIOCSTI, &bytes[i]);
  }
}

void Close() {
  if (!terminal.open) return;
  LeaveGraphicsScreen();
  LeaveUntakenKeys();
  GiveTerminalBack();
  terminal.open = 0;
}

void EnterVideoMode(uint8_t mode) {
  if (mode == kGraphicsMode) {
    if (!terminal.alternate) EnterGraphicsScreen();
    ClearGraphicsScreen();
    DrawPicture(true);
    return;
  }
  LeaveGraphicsScreen();
  DrawText(0, kTextRows - 1);
}

void PresentVideo() {
  if (Machine().videoMode == kGraphicsMode) DrawPicture(false);
}

void TakeKey(KeyEntry* key) {
  while (!TakeQueuedKey(key)) PullInput(-1);
}

bool PeekKey(KeyEntry* key) {
  PullInput(0);
  return PeekQueuedKey(key);
}

void Idle() { PullInput(50); }

uint8_t TextChanged(uint8_t firstRow, uint8_t lastRow) {
  if (Machine().videoMode == kGraphicsMode) return 0;
  return DrawText(firstRow, lastRow) ? 0 : 162;
}

void CursorMoved() {
  if (Machine().videoMode == kGraphicsMode) return;
  char cursor[kTextCursorBytes];
  Send(cursor, EncodeTextCursor(Machine(), cursor));
}

}  // namespace

const PlatformTable TerminalPlatform = {
    "terminal",
    Open,
    Close,
    EnterVideoMode,
    PresentVideo,
    NoOperation,
    PresentVideo,
    TakeKey,
    PeekKey,
    Idle,
    TextChanged,
    CursorMoved,
    PosixOpenFile,
    PosixFileLength,
    PosixReadFile,
    PosixCloseFile,
    HeapAllocateBlock,
    HeapReleaseBlock,
    StandardWriteReport,
    StandardExit,
};
