// SPDX-License-Identifier: Zlib
#pragma once

// The text screen as a terminal shows it (ANSI escapes, SGR colours, UTF-8),
// for every backend that shows text mode on a terminal: the 80x25 cells
// from the terminal's top-left corner, cut to the terminal's size. These
// only encode; the caller writes the bytes to its terminal.

#include <stddef.h>
#include <stdint.h>

#include "machine/machine.h"

// The most EncodeTextRows writes: per cell an attribute change (12 bytes)
// and a character (3), per row the move to it and the end of the line (12),
// once the clear and the cursor (19).
const size_t kTextRowsBytes = kTextRows * (kTextColumns * 15 + 12) + 19;
// The most EncodeTextCursor writes.
const size_t kTextCursorBytes = 8;

// Encodes rows firstRow to lastRow (inclusive, 0 to 24) of machine's text
// screen for a terminal of columns x rows cells, then the move of the
// terminal's cursor to the text cursor. Cells past the terminal's size are
// left out. All 25 rows clear the terminal's screen first and leave out the
// rows that are blank; fewer rows each replace their whole line. A row ends
// at its last cell that is not blank (a space in attribute 07h). Attribute
// 07h is the terminal's own colours; any other is sent as SGR colours (the
// bright foregrounds as 90-97, bit 7 as blink). Characters go out as UTF-8,
// the control range as the PC's glyphs; with asciiOnly (a terminal whose
// character set is not UTF-8, which takes UTF-8's bytes for C1 controls)
// as ASCII, '?' for every character outside it. bytes holds
// kTextRowsBytes; returns the number written.
size_t EncodeTextRows(const MachineState& machine, uint8_t firstRow, uint8_t lastRow,
                      uint16_t columns, uint16_t rows, char* bytes, bool asciiOnly = false);

// Encodes the move of the terminal's cursor to machine's text cursor. bytes
// holds kTextCursorBytes; returns the number written.
size_t EncodeTextCursor(const MachineState& machine, char* bytes);
