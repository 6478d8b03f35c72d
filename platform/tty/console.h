// SPDX-License-Identifier: Zlib
#pragma once

// The text screen shown on a terminal, for the backends whose text mode is
// the terminal the program was started from (the terminal itself, and the
// window's controlling terminal). The machine's 80x25 cells go to the
// terminal open at fd from its top-left corner, cut to the size the terminal
// tells (80x25 where it tells none), encoded as text.h says.

#include <stddef.h>
#include <stdint.h>

// Writes the encoded bytes to the terminal; false when it took no more.
// Null: WriteAll to fd.
typedef bool (*TextWriter)(const void* bytes, size_t count);

// Shows rows firstRow to lastRow (inclusive, 0 to 24), then the cursor;
// asciiOnly as text.h says. Returns 0, or kGeneralFailure when the
// terminal takes no more.
uint8_t ShowTextRows(int fd, uint8_t firstRow, uint8_t lastRow, TextWriter write = nullptr,
                     bool asciiOnly = false);
// Moves the terminal's cursor to the text cursor.
void ShowTextCursor(int fd, TextWriter write = nullptr);
