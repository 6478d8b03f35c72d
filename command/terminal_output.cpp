// SPDX-License-Identifier: Zlib
#include "terminal_output.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "ansi.h"
#include "capabilities.h"
#include "cells.h"
#include "kitty.h"
#include "sixel.h"

namespace {

// As long as the demo waits for a terminal that answers nothing.
const int kDetectionMs = 100;

bool WriteAll(int fd, const void* data, size_t size) {
  const char* at = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = write(fd, at, size);
    if (n <= 0) return false;
    at += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

long NowMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000 + now.tv_nsec / 1000000;
}


const char* Environment(const char* name) { return getenv(name); }

void DropKeys(const uint8_t*, size_t, void*) {}

void AwaitAnswers(int tty, ReplyScanner* scanner, long deadline) {
  for (long left = deadline - NowMs(); !scanner->found.answered && left > 0; left = deadline - NowMs()) {
    pollfd fd = {tty, POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(left)) <= 0) continue;
    uint8_t bytes[256];
    ssize_t n = read(tty, bytes, sizeof bytes);
    if (n <= 0) return;
    ScanReplies(scanner, bytes, static_cast<size_t>(n), DropKeys, nullptr);
  }
}

// The terminal's settings while it is asked, for a signal that ends the
// run meanwhile (Ctrl-C) to put back: else the shell is left without echo
// or line editing.
struct Asking {
  int tty;
  termios saved;
  struct sigaction previous[NSIG];
};
Asking asking;

const int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The settings back, then the signal does what it would have done, once
// this handler returns.
void PutSettingsBack(int number) {
  tcsetattr(asking.tty, TCSANOW, &asking.saved);
  sigaction(number, &asking.previous[number], nullptr);
  raise(number);
}

void GuardSettings(int tty, const termios& saved) {
  asking.tty = tty;
  asking.saved = saved;
  for (int number : kEndingSignals) {
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = PutSettingsBack;
    sigfillset(&action.sa_mask);
    sigaction(number, &action, &asking.previous[number]);
    // A signal ignored from the start (nohup) stays so.
    if (asking.previous[number].sa_handler == SIG_IGN) sigaction(number, &asking.previous[number], nullptr);
  }
}

void UnguardSettings() {
  for (int number : kEndingSignals) sigaction(number, &asking.previous[number], nullptr);
}

// Asks with echo off, so that the answers never show.
TerminalCapabilities Detect() {
  ReplyScanner scanner;
  memset(&scanner, 0, sizeof scanner);
  int tty = open("/dev/tty", O_RDWR | O_NOCTTY);
  if (tty < 0) return scanner.found;
  termios saved;
  if (tcgetattr(tty, &saved) != 0) {
    close(tty);
    return scanner.found;
  }
  GuardSettings(tty, saved);
  termios raw = saved;
  raw.c_lflag &= ~tcflag_t(ICANON | ECHO);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  tcsetattr(tty, TCSANOW, &raw);
  long deadline = NowMs() + kDetectionMs;
  if (WriteAll(tty, kCapabilityQuestions, strlen(kCapabilityQuestions))) AwaitAnswers(tty, &scanner, deadline);
  if (scanner.found.answered && scanner.found.sixel && !scanner.found.kitty &&
      WriteAll(tty, kSixelQuestions, strlen(kSixelQuestions))) {
    scanner.found.answered = false;
    AwaitAnswers(tty, &scanner, deadline);
  }
  FinishScanning(&scanner, DropKeys, nullptr);
  tcsetattr(tty, TCSANOW, &saved);
  UnguardSettings();
  close(tty);
  return scanner.found;
}

// The encoders' pieces, written to standard output as they come.
struct StandardOutput {
  uint8_t* bytes;
  FrameOutput out;
  bool failed;
};

void WritePiece(const uint8_t* bytes, size_t count, void* context) {
  StandardOutput* output = static_cast<StandardOutput*>(context);
  if (!output->failed && !WriteAll(1, bytes, count)) output->failed = true;
}

// A buffer of at least capacity bytes (kFramePieceBytes at the least).
bool OpenOutput(StandardOutput* output, size_t capacity) {
  if (capacity < kFramePieceBytes) capacity = kFramePieceBytes;
  output->bytes = static_cast<uint8_t*>(malloc(capacity));
  output->out = FrameOutput{output->bytes, capacity, WritePiece, output};
  output->failed = false;
  return output->bytes != nullptr;
}

bool CloseOutput(StandardOutput* output) {
  free(output->bytes);
  return !output->failed;
}

TtyPicture PictureOf(const IndexedCanvas& canvas) {
  return TtyPicture{canvas.pixels, canvas.width, canvas.height, canvas.stride, canvas.rgb, 8, canvas.transparent};
}

uint8_t Nearest16(uint32_t rgb) {
  return NearestXterm16(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb));
}

uint32_t TerminalColumns() {
  winsize size = {};
  return ioctl(1, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

// A cell row longer than the terminal would wrap onto the rows below it, so
// the picture is cut at the terminal's right edge, as a terminal clips a
// sixel picture.
bool DrawCells(const IndexedCanvas& canvas, uint8_t colours) {
  TtyPicture picture = PictureOf(canvas);
  uint32_t columns = TerminalColumns();
  if (columns > 0 && picture.width > columns) picture.width = columns;
  CellStyle style = {};
  style.colours256 = colours == kAnsi256;
  if (colours == kAnsi16) style.nearest16 = Nearest16;
  style.spaces = !LocaleIsUtf8() || LinuxConsole(Environment);
  uint32_t* scratch = static_cast<uint32_t*>(malloc(CellsScratchBytes(picture)));
  StandardOutput output;
  if (!scratch || !OpenOutput(&output, CellsRowMostBytes(picture))) {
    free(scratch);
    return false;
  }
  EncodeCells(picture, kAtCursor, style, scratch, output.out);
  free(scratch);
  return CloseOutput(&output);
}

bool DrawSixel(const IndexedCanvas& canvas) {
  TtyPicture picture = PictureOf(canvas);
  uint64_t* scratch = static_cast<uint64_t*>(malloc(SixelScratchBytes(picture, picture.width)));
  StandardOutput output;
  if (!scratch || !OpenOutput(&output, size_t{picture.width} + 64 + 256 * 20)) {
    free(scratch);
    return false;
  }
  EncodeSixel(picture, picture.width, picture.height, kAtCursor, reinterpret_cast<uint8_t*>(scratch), output.out);
  free(scratch);
  return CloseOutput(&output);
}

}  // namespace

TerminalDrawing ChooseTerminalDrawing(TerminalDrawing asked) {
  if (asked != kDrawBest) return asked;
  bool multiplexed = Multiplexed(Environment);
  if (multiplexed || LinuxConsole(Environment) || !isatty(1)) return kDrawCells;
  TerminalCapabilities found = Detect();
  switch (ChooseGraphics(true, kBlocks, found, multiplexed)) {
    case kKitty:
      return kDrawKitty;
    case kSixel:
      return kDrawSixel;
    default:
      return kDrawCells;
  }
}

uint8_t TerminalColours() { return Only256Colours(Environment, false) ? kAnsi256 : kAnsiTruecolour; }

uint32_t TerminalWidth(TerminalDrawing how) {
  winsize size = {};
  if (ioctl(1, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 0;
  if (how == kDrawCells) return size.ws_col;
  return size.ws_xpixel > 0 ? size.ws_xpixel : 8u * size.ws_col;
}

bool DrawPicture(const IndexedCanvas& picture, TerminalDrawing how, uint8_t colours) {
  return how == kDrawSixel ? DrawSixel(picture) : DrawCells(picture, colours);
}

bool DrawPngWithKitty(const uint8_t* png, size_t size) {
  StandardOutput output;
  if (!OpenOutput(&output, kFramePieceBytes)) return false;
  EncodeKittyPng(png, size, CellGrid{0, 0}, kAtCursor, output.out);
  return CloseOutput(&output);
}
