#include "text.h"

#include "pc/codepage437.h"

namespace {

// PC text attributes in the order of ANSI colours: CGA's blue is bit 0, ANSI's red.
const uint8_t kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
const uint8_t kDefaultAttribute = 0x07;

char* Put(char* out, const char* text) {
  while (*text) *out++ = *text++;
  return out;
}

char* PutNumber(char* out, unsigned number) {
  if (number >= 10) out = PutNumber(out, number / 10);
  *out++ = static_cast<char>('0' + number % 10);
  return out;
}

char* PutAttribute(char* out, uint8_t attribute) {
  if (attribute == kDefaultAttribute) return Put(out, "\x1b[0m");
  uint8_t foreground = attribute & 0x0F, background = attribute >> 4 & 0x07;
  out = Put(out, "\x1b[0;");
  out = PutNumber(out, (foreground & 8 ? 90u : 30u) + kAnsiColour[foreground & 7]);
  *out++ = ';';
  out = PutNumber(out, 40u + kAnsiColour[background]);
  if (attribute & 0x80) out = Put(out, ";5");
  return Put(out, "m");
}

char* PutCursor(char* out, const MachineState& machine) {
  out = Put(out, "\x1b[");
  out = PutNumber(out, machine.cursorRow + 1u);
  *out++ = ';';
  out = PutNumber(out, machine.cursorColumn + 1u);
  return Put(out, "H");
}

bool IsBlank(const TextCell& cell) {
  return cell.character == ' ' && cell.attribute == kDefaultAttribute;
}

}  // namespace

size_t EncodeTextRows(const MachineState& machine, uint8_t firstRow, uint8_t lastRow,
                      uint16_t columns, uint16_t rows, char* bytes) {
  char* out = bytes;
  bool whole = firstRow == 0 && lastRow == kTextRows - 1;
  if (whole) out = Put(out, "\x1b[0m\x1b[H\x1b[2J");
  int shownRows = rows < kTextRows ? rows : kTextRows;
  int shownColumns = columns < kTextColumns ? columns : kTextColumns;
  for (int row = firstRow; row <= lastRow && row < shownRows; ++row) {
    const TextCell* cells = machine.text[row];
    int end = shownColumns;
    while (end > 0 && IsBlank(cells[end - 1])) --end;
    if (whole && end == 0) continue;
    out = Put(out, "\x1b[");
    out = PutNumber(out, row + 1u);
    out = Put(out, "H");
    int attribute = -1;
    for (int column = 0; column < end; ++column) {
      if (cells[column].attribute != attribute) {
        attribute = cells[column].attribute;
        out = PutAttribute(out, cells[column].attribute);
      }
      out += PutUtf8(kCodepage437[cells[column].character], reinterpret_cast<uint8_t*>(out));
    }
    out = Put(out, "\x1b[0m\x1b[K");
  }
  out = PutCursor(out, machine);
  return static_cast<size_t>(out - bytes);
}

size_t EncodeTextCursor(const MachineState& machine, char* bytes) {
  return static_cast<size_t>(PutCursor(bytes, machine) - bytes);
}
