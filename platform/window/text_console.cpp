/*
 * Turns the machine's text cells into terminal escapes and UTF-8. Each call gathers its whole
 * output in a buffer on the stack and sends it at the end, so nothing is kept between calls and a
 * failed write shows up only in the returned code.
 */
#include "text_console.h"

#include <errno.h>
#include <stdio.h>
#include <unistd.h>

#include "codepage.h"

namespace {

const uint8_t kGeneralFailure = 162;

// Room for every row in its widest UTF-8 form plus the escapes around it.
struct Output {
  // A row takes at most 240 bytes of text, and its cursor move and erase fit in the 16 beside
  // them; the last 16 hold the clearing sequence.
  char bytes[kTextRows * (kTextColumns * 3 + 16) + 16];
  size_t length;
};

void Append(Output* out, const char* text, size_t length) {
  for (size_t i = 0; i < length && out->length < sizeof out->bytes; ++i)
    out->bytes[out->length++] = text[i];
}

void AppendCharacter(Output* out, uint8_t character) {
  uint32_t codePoint = character;
  if (character < ' ' || character == 0x7F) codePoint = ' ';
  if (character >= 0x80) {
    codePoint = UnicodeOfHighByte(character);
    if (codePoint == 0) codePoint = '?';
  }
  // Three bytes are enough, as codepage 437's characters lie below 10000h: B0h is U+2591 and goes
  // out as E2 96 91.
  char utf8[3];
  size_t length;
  if (codePoint < 0x80) {
    utf8[0] = static_cast<char>(codePoint);
    length = 1;
  } else if (codePoint < 0x800) {
    utf8[0] = static_cast<char>(0xC0 | codePoint >> 6);
    utf8[1] = static_cast<char>(0x80 | (codePoint & 0x3F));
    length = 2;
  } else {
    utf8[0] = static_cast<char>(0xE0 | codePoint >> 12);
    utf8[1] = static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
    utf8[2] = static_cast<char>(0x80 | (codePoint & 0x3F));
    length = 3;
  }
  Append(out, utf8, length);
}

uint8_t Send(int fd, const Output& out) {
  size_t done = 0;
  while (done < out.length) {
    ssize_t wrote = write(fd, out.bytes + done, out.length - done);
    // A signal that interrupts the write before any byte went out is no failure; a short write
    // continues from done.
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return kGeneralFailure;
    done += static_cast<size_t>(wrote);
  }
  return 0;
}

}  // namespace

uint8_t ShowTextRows(int fd, const MachineState& machine, uint8_t firstRow, uint8_t lastRow) {
  Output out;
  out.length = 0;
  bool whole = firstRow == 0 && lastRow == kTextRows - 1;
  if (whole) Append(&out, "\x1b[H\x1b[2J", 7);
  for (int row = firstRow; row <= lastRow && row < kTextRows; ++row) {
    const TextCell* cells = machine.text[row];
    int length = kTextColumns;
    while (length > 0 && cells[length - 1].character == ' ') --length;
    // The screen was just cleared, so an empty row needs nothing; in a partial update it must
    // still be erased.
    if (whole && length == 0) continue;
    char place[16];
    // Terminal rows count from 1, the machine's from 0.
    Append(&out, place, static_cast<size_t>(snprintf(place, sizeof place, "\x1b[%d;1H", row + 1)));
    for (int column = 0; column < length; ++column) AppendCharacter(&out, cells[column].character);
    if (!whole) Append(&out, "\x1b[K", 3);
  }
  return Send(fd, out);
}

uint8_t ShowTextCursor(int fd, const MachineState& machine) {
  Output out;
  out.length = 0;
  char place[16];
  int length =
      snprintf(place, sizeof place, "\x1b[%d;%dH", machine.cursorRow + 1, machine.cursorColumn + 1);
  Append(&out, place, static_cast<size_t>(length));
  return Send(fd, out);
}
