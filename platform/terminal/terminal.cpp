// SPDX-License-Identifier: Zlib
// The backend for the terminal the program was started from: the frames and
// the keys. Graphics mode is the alternate screen, drawn as kitty or sixel
// pictures where the terminal says it can draw them, else in truecolour half
// blocks; text mode is the main screen, where the shell carries on. Output
// goes to /dev/tty, never to standard output.
//
// The terminal's modes are in tty_modes.h, the signals (Ctrl-Break, resize,
// stop and continue, the ways out) in signals.h.

#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include "detection.h"
#include "encoders/capabilities.h"
#include "encoders/cells.h"
#include "encoders/kitty.h"
#include "encoders/sixel.h"
#include "machine/backend.h"
#include "machine/settings.h"
#include "posix/posix_host.h"
#include "posix/zlib_library.h"
#include "tty/console.h"
#include "key_decoder.h"
#include "signals.h"
#include "tty_modes.h"

namespace {

// More than the key queue holds.
const unsigned kTypedKept = 16;

// How long answers are still taken after the asking's kDetectionMs, from
// a terminal that was slow to answer (a loaded machine, a remote login).
const int kLateAnswersMs = 3000;

// A frame goes out in writes of up to this much as it is encoded, so that
// only these pages are touched, where a buffer for a whole frame would take
// as many as the largest frame (396 KB of cells at 320x100).
const size_t kFrameWriteBytes = 64 * 1024;

// All zero until Open.
struct TerminalState {
  Graphics graphics;
  TtySize size;
  TerminalCapabilities found;
  KeyDecoder decoder;
  long lastByteMs;  // when the decoder was last fed
  // What the last keys queued were typed as, for handing them back.
  uint32_t typed[kTypedKept];
  unsigned typedCount;
  // The picture last sent, so that each is sent once.
  bool shownValid;
  uint8_t shown[kVideoBytes];
  uint8_t shownColours[kColourTableBytes];
  // The frame being sent: its bytes not yet written, and whether the
  // terminal took no more of it.
  uint8_t frameBytes[kFrameWriteBytes];
  bool frameCutOff;
  // Mapped only when kitty pictures are drawn.
  ZlibFunctions zlib;
  // What the cells and the text screen may use.
  CellStyle cells;
  bool asciiOnly;  // the locale's character set is not UTF-8
  // An erase leaves the terminal's own background, whatever colour is set.
  bool eraseIgnoresColour;
  // The drawing is the best the terminal offers (no TEXTFX_TERMINAL_GRAPHICS).
  bool automatic;
  // The answers had not come when the asking ended: they are still looked
  // for in the input until lateUntilMs, and a late one changes the drawing.
  bool awaitingLate;
  long lateUntilMs;
  ReplyScanner late;
};
TerminalState terminal;

// The parts of the screen the picture does not cover are black, as on the PC.
const char kClearBlack[] = "\x1b[0;48;2;0;0;0m\x1b[2J\x1b[0m";
const char kClearBlack256[] = "\x1b[0;48;5;16m\x1b[2J\x1b[0m";

// Writes to the terminal; false when it took no more. A terminal that has
// gone ends the run.
bool Send(const void* bytes, size_t count) {
  if (WriteToTty(bytes, count)) return true;
  if (TtyGone()) EndAsHangUp();
  return false;
}

bool SendText(const char* text) { return Send(text, strlen(text)); }

// Nothing has been drawn since the mode was set. Such a frame is not sent:
// it would show colour 0 everywhere for the moment until the first picture
// comes (the black the screen was cleared to shows instead).
bool NothingDrawn(const MachineState& m) {
  for (size_t i = 0; i < kVideoBytes; ++i)
    if (m.video[i]) return false;
  return true;
}

// Takes each part of the frame as it is encoded. Once the terminal takes no
// more, a Ctrl-Break came while it took nothing, or a stop closed the frame
// under the write, the rest is dropped.
void SendFramePart(const uint8_t* bytes, size_t count, void*) {
  if (terminal.frameCutOff) return;
  if (WriteFramePart(bytes, count)) return;
  terminal.frameCutOff = true;
  if (TtyGone()) EndAsHangUp();
}

void SendPicture(const MachineState& m) {
  const FrameOutput out = {terminal.frameBytes, sizeof terminal.frameBytes, SendFramePart, nullptr};
  const TtySize& size = terminal.size;
  // The cell size as the terminal answered, else as the window's size in
  // pixels says; 0 where neither tells.
  uint16_t cellWidth = terminal.found.cellWidth, cellHeight = terminal.found.cellHeight;
  if (!cellWidth || !cellHeight) {
    cellWidth = size.pixelWidth / size.columns;
    cellHeight = size.pixelHeight / size.rows;
  }
  CellGrid grid = FitGrid(size.columns, size.rows, cellWidth, cellHeight);
  switch (terminal.graphics) {
    case kKitty:
      EncodeKitty(m.video, m.colourTable, grid, ZlibPngCompressor(&terminal.zlib), out);
      return;
    case kSixel: {
      SixelSize picture = FitSixel(size.columns, size.rows, cellWidth, cellHeight, terminal.found.sixelMaxWidth,
                                   terminal.found.sixelMaxHeight);
      EncodeSixel(m.video, m.colourTable, picture.width, picture.height, out);
      return;
    }
    case kBlocks:
      EncodeCells(m.video, m.colourTable, grid, out, terminal.cells);
      return;
  }
}

// Sends the picture, unless it is the one last sent (again: the screen was
// cleared since) or nothing is on it yet.
void DrawPicture(bool again) {
  const MachineState& m = Machine();
  if (!again && terminal.shownValid && memcmp(terminal.shown, m.video, kVideoBytes) == 0 &&
      memcmp(terminal.shownColours, m.colourTable, kColourTableBytes) == 0)
    return;
  memcpy(terminal.shown, m.video, kVideoBytes);
  memcpy(terminal.shownColours, m.colourTable, kColourTableBytes);
  terminal.shownValid = true;
  if (NothingDrawn(m)) return;
  terminal.frameCutOff = false;
  FrameStarted();
  SendPicture(m);
  // Cut off, the frame stays open for the way out to close (unless a stop's
  // way out has closed it already).
  if (!terminal.frameCutOff) FrameFinished();
}

// Clears the graphics screen to black, the kitty picture with it. Where an
// erase would leave the terminal's own background (white in a light
// terminal), the black is spaces, written row by row with autowrap off.
void ClearGraphicsScreen() {
  if (terminal.graphics == kKitty) SendText(kKittyDelete);
  SendText(terminal.cells.colours256 ? kClearBlack256 : kClearBlack);
  if (!terminal.eraseIgnoresColour) return;
  static const char kSpaces[] = "                                                                ";
  SendText(terminal.cells.colours256 ? "\x1b[48;5;16m" : "\x1b[48;2;0;0;0m");
  for (unsigned row = 1; row <= terminal.size.rows; ++row) {
    char move[16];
    snprintf(move, sizeof move, "\x1b[%u;1H", row);
    if (!SendText(move)) return;
    for (unsigned left = terminal.size.columns; left > 0;) {
      unsigned part = left < sizeof kSpaces - 1 ? left : sizeof kSpaces - 1;
      if (!Send(kSpaces, part)) return;
      left -= part;
    }
  }
  SendText("\x1b[0m");
}

bool WriteText(const void* bytes, size_t count) { return WriteToTty(bytes, count); }

// The text screen's rows first to last, then the cursor; 0 or the failure.
uint8_t DrawText(uint8_t first, uint8_t last) {
  uint8_t code = ShowTextRows(Tty(), first, last, WriteText, terminal.asciiOnly);
  if (code && TtyGone()) EndAsHangUp();
  return code;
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
// keys still queued.
void QueueDecodedKey(KeyEntry key, uint32_t typed, void*) {
  if (!QueueKey(key)) return;
  terminal.typed[terminal.typedCount++ % kTypedKept] = typed;
}

void DecodeInput(const uint8_t* bytes, size_t count, void*) {
  terminal.lastByteMs = NowMs();
  DecodeKeys(&terminal.decoder, bytes, count, QueueDecodedKey, nullptr);
}

// Reads what is there without waiting, until NowMs() reaches deadline (a
// flood of input never holds the caller longer); a terminal that is gone
// ends the run. sink takes the bytes.
void ReadInput(ByteSink sink, void* context, long deadline) {
  uint8_t bytes[256];
  for (;;) {
    ssize_t got = read(Tty(), bytes, sizeof bytes);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno == EIO) EndAsHangUp();
    if (got <= 0) return;
    sink(bytes, static_cast<size_t>(got), context);
    if (got < static_cast<ssize_t>(sizeof bytes) || NowMs() >= deadline) return;
  }
}

// The longest a wait for keys reads on while input keeps coming.
const int kReadingMs = 20;

// Acts on what the signal handlers left.
void ServiceSignals() {
  DeliverPendingBreak();
  if (BreakFlag()) CutWaitsShort();
  bool resumed = TakeResume();
  bool resized = TakeResize();
  if (!resumed && !resized) return;
  terminal.size = QueryTtySize();
  if (resumed || Machine().videoMode == kGraphicsMode) Redraw();
}

void UseLateAnswers();

// Typed keys, and while late answers are looked for, those answers too.
void TakeInput(const uint8_t* bytes, size_t count, void*) {
  if (!terminal.awaitingLate) {
    DecodeInput(bytes, count, nullptr);
    return;
  }
  terminal.lastByteMs = NowMs();
  ScanReplies(&terminal.late, bytes, count, DecodeInput, nullptr);
}

// After a read: a late answer changes the drawing; what the scanner holds
// goes on to the keys once it has waited as long as a lone Esc does, and
// all of it once the time for late answers is over.
void LookForLateAnswers() {
  if (terminal.late.found.answered) {
    UseLateAnswers();
    return;
  }
  long now = NowMs();
  if (now >= terminal.lateUntilMs) {
    terminal.awaitingLate = false;
    FinishScanning(&terminal.late, DecodeInput, nullptr);
  } else if (terminal.late.heldCount && now - terminal.lastByteMs >= kEscapeTimeoutMs) {
    FinishScanning(&terminal.late, DecodeInput, nullptr);
  }
}

// Waits in poll() until input comes, a signal wakes it or timeoutMs passes
// (-1: no limit), then takes in what came. A lone Esc is settled once
// kEscapeTimeoutMs have passed without a byte.
void PullInput(int timeoutMs) {
  ServiceSignals();
  if (DecoderIsWaiting(&terminal.decoder) || (terminal.awaitingLate && terminal.late.heldCount)) {
    long left = terminal.lastByteMs + kEscapeTimeoutMs - NowMs();
    if (left < 0) left = 0;
    if (timeoutMs < 0 || left < timeoutMs) timeoutMs = static_cast<int>(left);
  }
  struct pollfd fds[2] = {{Tty(), POLLIN, 0}, {WakeupFd(), POLLIN, 0}};
  int ready = poll(fds, 2, timeoutMs);
  if (ready > 0 && (fds[1].revents & POLLIN)) DrainWakeups();
  // A terminal that has gone away reads as ready, with nothing to read,
  // for ever.
  if (ready > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))) EndAsHangUp();
  if (ready > 0 && (fds[0].revents & POLLIN)) ReadInput(TakeInput, nullptr, NowMs() + kReadingMs);
  if (terminal.awaitingLate) LookForLateAnswers();
  if (DecoderIsWaiting(&terminal.decoder) && NowMs() - terminal.lastByteMs >= kEscapeTimeoutMs)
    ExpireKeys(&terminal.decoder, QueueDecodedKey, nullptr);
  ServiceSignals();
}

void ScanInput(const uint8_t* bytes, size_t count, void* scanner) {
  ScanReplies(static_cast<ReplyScanner*>(scanner), bytes, count, DecodeInput, nullptr);
}

// The terminal as the asking reaches it: keys typed meanwhile go to the
// queue, and a terminal that has gone ends the run.
bool SendQuestions(const char* text, void*) { return SendText(text); }

bool TakeAnswers(ReplyScanner* scanner, int ms, void*) {
  struct pollfd fd = {Tty(), POLLIN, 0};
  if (poll(&fd, 1, ms) <= 0) return true;
  if (fd.revents & (POLLHUP | POLLERR | POLLNVAL)) EndAsHangUp();
  ReadInput(ScanInput, scanner, NowMs() + ms);
  return true;
}

// Asks the terminal what it draws and waits for the answers, at most
// kDetectionMs in all for one that answers nothing; keys typed meanwhile go
// to the queue. Answers that have not come by then are looked for in the
// input for kLateAnswersMs more.
TerminalCapabilities Detect() {
  ReplyScanner scanner;
  memset(&scanner, 0, sizeof scanner);
  if (!AskQuestions(TerminalLine{SendQuestions, TakeAnswers, nullptr}, &scanner, NowMs() + kDetectionMs)) {
    terminal.late = scanner;
    terminal.awaitingLate = true;
    terminal.lateUntilMs = NowMs() + kLateAnswersMs;
    return scanner.found;
  }
  FinishScanning(&scanner, DecodeInput, nullptr);
  return scanner.found;
}

// auto (the default) or the drawing asked for.
bool ParseGraphicsSetting(bool* automatic, Graphics* graphics) {
  const char* setting = Setting("TEXTFX_TERMINAL_GRAPHICS");
  *automatic = false;
  *graphics = kBlocks;
  if (!setting || strcmp(setting, "auto") == 0) {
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
  SayOnStderr("textfx: TEXTFX_TERMINAL_GRAPHICS=\"%s\" is not one of: auto blocks kitty sixel\n", setting);
  return false;
}

OpenResult Open() {
  bool automatic;
  Graphics asked;
  if (!ParseGraphicsSetting(&automatic, &asked)) return kRefused;
  bool multiplexed = Multiplexed(Setting);
  bool linuxConsole = LinuxConsole(Setting);
  char reason[300];
  if (!automatic && asked == kKitty && !multiplexed && !LoadZlib(&terminal.zlib, reason, sizeof reason)) {
    SayOnStderr("textfx: TEXTFX_TERMINAL_GRAPHICS=kitty needs zlib: %s\n", reason);
    return kRefused;
  }
  terminal.automatic = automatic;
  if (!OpenTty()) return kUnavailable;
  if (!InstallSignalHandlers()) return kUnavailable;
  terminal.decoder = NewKeyDecoder();
  terminal.size = QueryTtySize();
  TakeTty();
  // Asked with echo off, so that the answers never show. The Linux console
  // has neither protocol and would show the questions.
  if (!multiplexed && (automatic || asked == kSixel) && !linuxConsole)
    terminal.found = Detect();
  // The pictures are deflated: without zlib, the next best the terminal has.
  if (automatic && terminal.found.kitty && !LoadZlib(&terminal.zlib, reason, sizeof reason))
    terminal.found.kitty = false;
  terminal.graphics = ChooseGraphics(automatic, asked, terminal.found, multiplexed);
  SetPictureProtocol(terminal.graphics);
  terminal.asciiOnly = !LocaleIsUtf8();
  // The Linux console's fonts (Debian's console-setup) have the full block
  // but neither half nor the quadrants.
  terminal.cells.spaces = terminal.asciiOnly || linuxConsole;
  terminal.cells.colours256 = Only256Colours(Setting, terminal.found.kitty);
  // GNU screen's bce is off unless a screenrc turns it on.
  terminal.eraseIgnoresColour = InsideGnuScreen(Setting);
  return kOpened;
}

// The answers came after the asking had ended: the drawing becomes what
// they offer, and the screen is drawn again in it. A terminal with sixel is
// not asked its largest picture then; the picture fits its window.
void UseLateAnswers() {
  terminal.awaitingLate = false;
  FinishScanning(&terminal.late, DecodeInput, nullptr);
  terminal.found = terminal.late.found;
  char reason[300];
  if (terminal.automatic && terminal.found.kitty && !LoadZlib(&terminal.zlib, reason, sizeof reason))
    terminal.found.kitty = false;
  Graphics drawing = ChooseGraphics(terminal.automatic, terminal.graphics, terminal.found, false);
  if (drawing == terminal.graphics && terminal.graphics != kSixel) return;
  terminal.graphics = drawing;
  SetPictureProtocol(drawing);
  if (Machine().videoMode == kGraphicsMode) Redraw();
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
    for (size_t i = 0; i < length; ++i) ioctl(Tty(), TIOCSTI, &bytes[i]);
  }
}

// The way out waits for a slow terminal, so that it is left whole, but a
// Ctrl-Break or an ending signal still cuts the wait short. A run that a
// Ctrl-Break ends waits 100 ms at most.
void Close() {
  TtyWait wait = BreakRequested || BreakFlag() ? kWaitBriefly : kWaitWhileTaken;
  LeaveGraphicsScreen(wait);
  LeaveUntakenKeys();
  ReleaseTty(wait);
}

void EnterVideoMode(uint8_t mode) {
  if (mode == kGraphicsMode) {
    if (!GraphicsScreenShown()) EnterGraphicsScreen(kWaitWhileTaken);
    ClearGraphicsScreen();
    DrawPicture(true);
    return;
  }
  LeaveGraphicsScreen(kWaitWhileTaken);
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
  return DrawText(firstRow, lastRow);
}

void CursorMoved() {
  if (Machine().videoMode == kGraphicsMode) return;
  ShowTextCursor(Tty(), WriteText);
}

}  // namespace

const PlatformTable TerminalPlatform = {
    .name = "terminal",
    .Open = Open,
    .Close = Close,
    .SetVideoMode = EnterVideoMode,
    .PresentVideo = PresentVideo,
    // A terminal has no retrace to wait for; the next picture shows when sent.
    .WaitVerticalRetrace = NoOperation,
    .ColourTableChanged = PresentVideo,
    .TakeKey = TakeKey,
    .PeekKey = PeekKey,
    .Idle = Idle,
    .TextChanged = TextChanged,
    .CursorMoved = CursorMoved,
    .host = &PosixHost,
};
