#include "report.h"

#include "put.h"

void FormatReport(char* line, uint8_t code, uint16_t segment, uint16_t offset) {
  char* p = PutLiteral(line, "Runtime error ");
  p = PutFixedDecimal(p, code, 3);
  p = PutLiteral(p, " at ");
  p = PutHex(p, segment, 4);
  *p++ = ':';
  p = PutHex(p, offset, 4);
  p = PutLiteral(p, ".\r\n");
  *p = '\0';
}
