#include "report.h"

namespace {

char* Put(char* p, const char* text) {
  while (*text) *p++ = *text++;
  return p;
}

char* PutHex(char* p, uint16_t value) {
  static const char kHex[] = "0123456789ABCDEF";
  for (int shift = 12; shift >= 0; shift -= 4) *p++ = kHex[(value >> shift) & 0xF];
  return p;
}

}  // namespace

void FormatReport(char* line, uint8_t code, uint16_t segment, uint16_t offset) {
  char* p = Put(line, "Runtime error ");
  *p++ = static_cast<char>('0' + code / 100);
  *p++ = static_cast<char>('0' + code / 10 % 10);
  *p++ = static_cast<char>('0' + code % 10);
  p = Put(p, " at ");
  p = PutHex(p, segment);
  *p++ = ':';
  p = PutHex(p, offset);
  p = Put(p, ".\r\n");
  *p = '\0';
}
