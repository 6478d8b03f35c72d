#include "terminal_output.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "ansi.h"
#include "capabilities.h"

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

bool WriteText(const char* text) { return WriteAll(1, text, strlen(text)); }

long NowMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

bool StartsWith(const char* text, const char* prefix) { return text && strncmp(text, prefix, strlen(prefix)) == 0; }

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
  close(tty);
  return scanner.found;
}

// Sixel: each colour the picture uses as a register, then six rows at a
// time, colour by colour, runs of the same column pattern counted.
// Transparent pixels are left unpainted (P2 = 1).
struct SixelWriter {
  char buffer[65536];
  size_t used;
  bool failed;
};

void Flush(SixelWriter& w) {
  if (w.used && !WriteAll(1, w.buffer, w.used)) w.failed = true;
  w.used = 0;
}

void PutText(SixelWriter& w, const char* text) {
  size_t n = strlen(text);
  if (w.used + n > sizeof w.buffer) Flush(w);
  memcpy(w.buffer + w.used, text, n);
  w.used += n;
}

void PutNumber(SixelWriter& w, unsigned n) {
  char text[12];
  int at = 11;
  text[at] = 0;
  do {
    text[--at] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  PutText(w, text + at);
}

void PutRun(SixelWriter& w, char sixel, unsigned count) {
  if (count > 3) {
    PutText(w, "!");
    PutNumber(w, count);
    count = 1;
  }
  char text[2] = {sixel, 0};
  while (count-- > 0) PutText(w, text);
}

bool DrawSixel(const IndexedCanvas& picture) {
  SixelWriter* w = static_cast<SixelWriter*>(malloc(sizeof(SixelWriter)));
  if (!w) return false;
  w->used = 0;
  w->failed = false;
  bool used[256] = {};
  for (uint32_t y = 0; y < picture.height; ++y) {
    for (uint32_t x = 0; x < picture.width; ++x) used[picture.pixels[y * picture.stride + x]] = true;
  }
  PutText(*w, "\x1bP0;1;0q\"1;1;");
  PutNumber(*w, picture.width);
  PutText(*w, ";");
  PutNumber(*w, picture.height);
  for (unsigned i = 0; i < 256; ++i) {
    if (!used[i] || static_cast<int>(i) == picture.transparent) continue;
    PutText(*w, "#");
    PutNumber(*w, i);
    PutText(*w, ";2");
    for (int c = 0; c < 3; ++c) {
      PutText(*w, ";");
      PutNumber(*w, (picture.rgb[3 * i + c] * 100u + 127) / 255);
    }
  }
  for (uint32_t top = 0; top < picture.height; top += 6) {
    bool inBand[256] = {};
    uint32_t rows = picture.height - top < 6 ? picture.height - top : 6;
    for (uint32_t r = 0; r < rows; ++r) {
      for (uint32_t x = 0; x < picture.width; ++x) inBand[picture.pixels[(top + r) * picture.stride + x]] = true;
    }
    bool first = true;
    for (unsigned colour = 0; colour < 256; ++colour) {
      if (!inBand[colour] || static_cast<int>(colour) == picture.transparent) continue;
      if (!first) PutText(*w, "$");
      first = false;
      PutText(*w, "#");
      PutNumber(*w, colour);
      char run = 0;
      unsigned count = 0;
      for (uint32_t x = 0; x < picture.width; ++x) {
        unsigned bits = 0;
        for (uint32_t r = 0; r < rows; ++r) bits |= (picture.pixels[(top + r) * picture.stride + x] == colour) << r;
        char sixel = static_cast<char>(63 + bits);
        if (sixel == run) {
          ++count;
          continue;
        }
        if (count) PutRun(*w, run, count);
        run = sixel;
        count = 1;
      }
      // A row's trailing blank columns need not be sent.
      if (count && run != 63) PutRun(*w, run, count);
    }
    PutText(*w, "-");
  }
  // xterm leaves the cursor on the last row the picture covers.
  PutText(*w, "\x1b\\\r\n");
  Flush(*w);
  bool ok = !w->failed;
  free(w);
  return ok;
}

}  // namespace

TerminalDrawing ChooseTerminalDrawing(TerminalDrawing asked) {
  if (asked != kDrawBest) return asked;
  const char* term = getenv("TERM");
  bool multiplexed = getenv("TMUX") || getenv("STY") || StartsWith(term, "screen") || StartsWith(term, "tmux");
  if (multiplexed || StartsWith(term, "linux") || !isatty(1)) return kDrawCells;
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

uint32_t TerminalWidth(TerminalDrawing how) {
  winsize size = {};
  if (ioctl(1, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 0;
  if (how == kDrawCells) return size.ws_col;
  return size.ws_xpixel > 0 ? size.ws_xpixel : 8u * size.ws_col;
}

bool DrawPicture(const IndexedCanvas& picture, TerminalDrawing how, uint8_t colours) {
  if (how == kDrawSixel) return DrawSixel(picture);
  size_t capacity = AnsiMostBytes(picture.width, picture.height);
  char* text = static_cast<char*>(malloc(capacity));
  if (!text) return false;
  size_t size = EncodeAnsi(picture, static_cast<AnsiColours>(colours), text, capacity);
  bool ok = WriteAll(1, text, size);
  free(text);
  return ok;
}

bool DrawPngWithKitty(const uint8_t* png, size_t size) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  // At most 4096 bytes of base64 a chunk: 3072 of the file. q=2: no reply.
  char chunk[4096 + 32];
  size_t at = 0;
  bool first = true;
  do {
    size_t n = size - at > 3072 ? 3072 : size - at;
    bool more = at + n < size;
    size_t length = 0;
    const char* head = first ? "\x1b_Ga=T,f=100,q=2,m=" : "\x1b_Gm=";
    while (*head) chunk[length++] = *head++;
    chunk[length++] = more ? '1' : '0';
    chunk[length++] = ';';
    for (size_t i = 0; i < n; i += 3) {
      uint32_t v = uint32_t{png[at + i]} << 16;
      if (i + 1 < n) v |= uint32_t{png[at + i + 1]} << 8;
      if (i + 2 < n) v |= png[at + i + 2];
      chunk[length++] = kDigits[v >> 18];
      chunk[length++] = kDigits[(v >> 12) & 63];
      chunk[length++] = i + 1 < n ? kDigits[(v >> 6) & 63] : '=';
      chunk[length++] = i + 2 < n ? kDigits[v & 63] : '=';
    }
    chunk[length++] = '\x1b';
    chunk[length++] = '\\';
    if (!WriteAll(1, chunk, length)) return false;
    at += n;
    first = false;
  } while (at < size);
  return WriteText("\r\n");
}
