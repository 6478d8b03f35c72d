// SPDX-License-Identifier: Zlib
#pragma once

// The failure report's line: "Runtime error NNN at SSSS:OOOO." CR LF, the
// code in three decimal digits, the location in upper-case hexadecimal.
// Uses nothing from the C library, so every build can share it.

#include <stdint.h>

// The line's length with CR LF, and the terminating zero after it.
const unsigned kReportLineBytes = 33;

// Writes the line and a terminating zero into line (kReportLineBytes + 1).
void FormatReport(char* line, uint8_t code, uint16_t segment, uint16_t offset);
