#pragma once

// The text screen shown on a terminal (ANSI escapes, UTF-8): the 80x25 rows
// from the terminal's top-left corner, colours left to the terminal. Used
// while the window is closed, which is all of text mode.

#include <stdint.h>

#include "../backend.h"

// Shows rows firstRow to lastRow (0 to 24, inclusive) of the machine's text
// screen on the terminal open on fd; all 25 clear the terminal first.
// Codepage 437 goes out as UTF-8, control characters as blanks. Returns 0,
// or 162 (general failure) when the write fails.
uint8_t ShowTextRows(int fd, const MachineState& machine, uint8_t firstRow, uint8_t lastRow);

// Puts the terminal's cursor where the machine's text cursor is. Returns as
// ShowTextRows does.
uint8_t ShowTextCursor(int fd, const MachineState& machine);
