// SPDX-License-Identifier: Zlib
#include <string.h>

#include "pc/video_modes.h"
#include "dispatch.h"

namespace {

// Where the only failing console step reports from.
const uint16_t kConsoleSegment = 0x0004;
const uint16_t kConsoleWriteSite = 0x0010;

// The attribute colours text the console writes and blanks; the held code is the second half of a
// key that is returned in two calls.
struct ConsoleState {
  uint8_t attribute;
  uint8_t heldScanCode;  // 0: nothing held
};
ConsoleState console = {0x07, 0};

void Advance(MachineState& m) {
  m.cursorColumn = 0;
  if (m.cursorRow + 1 < kTextRows) {
    ++m.cursorRow;
    return;
  }
  // On the bottom row the cursor row stays put and the lower 24 rows move up one. The regions
  // overlap, hence memmove.
  memmove(&m.text[0], &m.text[1], sizeof m.text[0] * (kTextRows - 1));
  for (TextCell& cell : m.text[kTextRows - 1]) cell = TextCell{' ', console.attribute};
}

// Writes the characters and CR LF at the cursor; returns 0 or an error code.
uint8_t WriteLine(const char* text) {
  MachineState& m = MutableMachine();
  uint8_t firstRow = m.cursorRow;
  bool scrolled = false;
  for (const char* p = text; *p; ++p) {
    m.text[m.cursorRow][m.cursorColumn] = TextCell{static_cast<uint8_t>(*p), console.attribute};
    if (++m.cursorColumn == kTextColumns) {
      // Noted before Advance, which changes the row this test depends on.
      scrolled |= m.cursorRow + 1 == kTextRows;
      Advance(m);
    }
  }
  // The closing line end moves on once more, so 80 characters from column 0 of row 3 leave the
  // cursor on row 5. Any scroll shifts every row, so all 25 are then reported.
  scrolled |= m.cursorRow + 1 == kTextRows;
  uint8_t lastRow = m.cursorRow;
  Advance(m);
  uint8_t code = scrolled ? TextChanged(0, kTextRows - 1) : TextChanged(firstRow, lastRow);
  CursorMoved();
  return code;
}

void ActOnBreak() {
  if (!BreakFlag()) return;
  // The flag and queue are emptied first, and WriteLine is used because WriteConsoleLine would
  // come back here.
  ClearBreakFlag();
  FlushKeys();
  WriteLine("^C");
  ExitProgram(255);
}

}  // namespace

void StartConsole() {
  uint8_t mode = Machine().videoMode;
  if (!IsTextMode(mode)) SetVideoMode(kTextMode);
  const MachineState& m = Machine();
  // Read after any mode switch; the mask drops blink, so 87h becomes 07h.
  console.attribute = m.text[m.cursorRow][m.cursorColumn].attribute & 0x7F;
  console.heldScanCode = 0;
}

void ClearConsole() {
  MachineState& m = MutableMachine();
  for (auto& row : m.text)
    for (TextCell& cell : row) cell = TextCell{' ', console.attribute};
  m.cursorRow = 0;
  m.cursorColumn = 0;
  TextChanged(0, kTextRows - 1);
  CursorMoved();
}

uint8_t WaitForKey() {
  uint8_t character;
  if (console.heldScanCode != 0) {
    character = console.heldScanCode;
    console.heldScanCode = 0;
  } else {
    KeyEntry key;
    TakeKey(&key);
    character = key.character;
    // An entry {0, 48h} returns 0 now and 48h on the next call. Ctrl-Break's {0, 0} holds nothing.
    if (character == 0) console.heldScanCode = key.scanCode;
  }
  ActOnBreak();
  return character;
}

bool IsKeyWaiting() {
  if (console.heldScanCode != 0) return true;
  KeyEntry key;
  if (PeekKey(&key)) return true;
  // Idling only when no key waits keeps a polling loop from spinning.
  IdleBriefly();
  return false;
}

void WriteConsoleLine(const char* text) {
  uint8_t code = WriteLine(text);
  if (code != 0) RunError(code, kConsoleSegment, kConsoleWriteSite, "console");
  ActOnBreak();
}
