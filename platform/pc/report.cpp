// SPDX-License-Identifier: Zlib
#include "report.h"

#include "encoders/put.h"

// Chains the Put calls through p, each returning where the next writes: 14+3+4+4+1+4+3 = 33 bytes
// before the zero.
void FormatReport(char* line, uint8_t code, uint16_t segment, uint16_t offset) {
  char* p = PutText(line, "Runtime error ");
  p = PutFixedDecimal(p, code, 3);
  p = PutText(p, " at ");
  p = PutHex(p, segment, 4);
  *p++ = ':';
  p = PutHex(p, offset, 4);
  p = PutText(p, ".\r\n");
  *p = '\0';
}
