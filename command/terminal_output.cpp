#include "terminal_output.h"

#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "ansi.h"

namespace {

bool WriteAll(const void* data, size_t size) {
  const char* at = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = write(1, at, size);
    if (n <= 0) return false;
    at += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool WriteText(const char* text) {
  size_t n = 0;
  while (text[n]) ++n;
  return WriteAll(text, n);
}

}  // namespace

TerminalDrawing ChooseTerminalDrawing(TerminalDrawing asked) { return asked == kDrawBest ? kDrawCells : asked; }

uint32_t TerminalWidth(TerminalDrawing how) {
  winsize size = {};
  if (ioctl(1, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 0;
  if (how == kDrawCells) return size.ws_col;
  return size.ws_xpixel > 0 ? size.ws_xpixel : 8u * size.ws_col;
}

bool DrawPicture(const IndexedCanvas& picture, TerminalDrawing) {
  size_t capacity = AnsiMostBytes(picture.width, picture.height);
  char* text = static_cast<char*>(malloc(capacity));
  if (!text) return false;
  size_t size = EncodeAnsi(picture, kAnsiTruecolour, text, capacity);
  bool ok = WriteAll(text, size);
  free(text);
  return ok;
}

bool DrawPngWithKitty(const uint8_t* png, size_t size) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  // The protocol takes at most 4096 bytes of base64 a chunk: 3072 of PNG.
  char chunk[4096 + 64];
  size_t at = 0;
  bool first = true;
  do {
    size_t n = size - at > 3072 ? 3072 : size - at;
    bool more = at + n < size;
    size_t length = 0;
    const char* head = first ? (more ? "\x1b_Ga=T,f=100,q=2,m=1;" : "\x1b_Ga=T,f=100,q=2;") : (more ? "\x1b_Gm=1;" : "\x1b_Gm=0;");
    while (*head) chunk[length++] = *head++;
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
    if (!WriteAll(chunk, length)) return false;
    at += n;
    first = false;
  } while (at < size);
  return WriteText("\r\n");
}
