// SPDX-License-Identifier: Zlib
#include "text.h"

#include "pc/codepage437.h"
#include "encoders/put.h"

namespace {

// PC text attributes in the order of ANSI colours: CGA's blue is bit 0, ANSI's red.
const uint8_t kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
const uint8_t kDefaultAttribute = 0x07;

// A sequence starts with the reset 0, so brightness or blink left by the previous cell can't carry
// over. For example 1Eh has foreground 14 and background 1: 90 + 3 and 40 + 4 give ESC[0;93;44m.
char* PutAttribute(char* out, uint8_t attribute) {
  if (attribute == kDefaultAttribute) return PutLiteral(out, "\x1b[0m");
  uint8_t foreground = attribute & 0x0F, background = attribute >> 4 & 0x07;
  out = PutLiteral(out, "\x1b[0;");
  out = PutDecimal(out, (foreground & 8 ? 90u : 30u) + kAnsiColour[foreground & 7]);
  *out++ = ';';
  out = PutDecimal(out, 40u + kAnsiColour[background]);
  if (attribute & 0x80) out = PutLiteral(out, ";5");
  return PutLiteral(out, "m");
}

// Machine positions count from 0 and the terminal's from 1, hence the added ones.
char* PutCursor(char* out, const MachineState& machine) {
  out = PutLiteral(out, "\x1b[");
  out = PutDecimal(out, machine.cursorRow + 1u);
  *out++ = ';';
  out = PutDecimal(out, machine.cursorColumn + 1u);
  return PutLiteral(out, "H");
}

// A space on a coloured background is visible, so the attribute has to match too.
bool IsBlank(const TextCell& cell) {
  return cell.character == ' ' && cell.attribute == kDefaultAttribute;
}

}  // namespace

size_t EncodeTextRows(const MachineState& machine, uint8_t firstRow, uint8_t lastRow,
                      uint16_t columns, uint16_t rows, char* bytes, bool asciiOnly) {
  char* out = bytes;
  // Only a full redraw may clear the screen; a partial one must leave the other rows standing.
  bool whole = firstRow == 0 && lastRow == kTextRows - 1;
  if (whole) out = PutLiteral(out, "\x1b[0m\x1b[H\x1b[2J");
  int shownRows = rows < kTextRows ? rows : kTextRows;
  int shownColumns = columns < kTextColumns ? columns : kTextColumns;
  for (int row = firstRow; row <= lastRow && row < shownRows; ++row) {
    const TextCell* cells = machine.text[row];
    int end = shownColumns;
    while (end > 0 && IsBlank(cells[end - 1])) --end;
    // After the clear an empty row is already right. In a partial update it must still be sent, so
    // that the erase below removes its old text.
    if (whole && end == 0) continue;
    out = PutLiteral(out, "\x1b[");
    out = PutDecimal(out, row + 1u);
    out = PutLiteral(out, "H");
    // No 8-bit attribute equals -1, so the first cell sent in a row always sets its colours.
    int attribute = -1;
    for (int column = 0; column < end; ++column) {
      if (cells[column].attribute != attribute) {
        attribute = cells[column].attribute;
        out = PutAttribute(out, cells[column].attribute);
      }
      uint32_t glyph = kCodepage437[cells[column].character];
      if (asciiOnly)
        *out++ = static_cast<char>(glyph >= 0x20 && glyph < 0x7F ? glyph : '?');
      else
        out += PutUtf8(glyph, reinterpret_cast<uint8_t*>(out));
    }
    // The reset comes before the erase because many terminals fill erased cells with the current
    // background.
    out = PutLiteral(out, "\x1b[0m\x1b[K");
  }
  // Goes last, since writing the rows moves the terminal's cursor.
  out = PutCursor(out, machine);
  return static_cast<size_t>(out - bytes);
}

size_t EncodeTextCursor(const MachineState& machine, char* bytes) {
  return static_cast<size_t>(PutCursor(bytes, machine) - bytes);
}
