/*
 * Writes numbers as decimal text at a raw pointer and returns the new end, using a compile-time
 * table below 256.
 */
#include "frame_output.h"

namespace {

// "0" to "255", the shortest spelling of each component.
struct Decimal {
  char digits[3] = {0, 0, 0};
  uint8_t length = 0;
};
struct DecimalTable {
  Decimal entry[256];
  constexpr DecimalTable() : entry() {
    for (int i = 0; i < 256; ++i) {
      Decimal& d = entry[i];
      if (i >= 100) {
        d.digits[0] = static_cast<char>('0' + i / 100);
        d.digits[1] = static_cast<char>('0' + i / 10 % 10);
        d.digits[2] = static_cast<char>('0' + i % 10);
        d.length = 3;
      } else if (i >= 10) {
        d.digits[0] = static_cast<char>('0' + i / 10);
        d.digits[1] = static_cast<char>('0' + i % 10);
        d.length = 2;
      } else {
        d.digits[0] = static_cast<char>('0' + i);
        d.length = 1;
      }
    }
  }
};
constexpr DecimalTable kDecimals;

}  // namespace

uint8_t* PutNumber(uint8_t* p, unsigned n) {
  if (n < 256) {
    const Decimal& d = kDecimals.entry[n];
    // Copies three bytes whatever the length, so p needs room for three: 7 writes '7' and two
    // zeros but returns p + 1.
    memcpy(p, d.digits, 3);
    return p + d.length;
  }
  char digits[10];
  int count = 0;
  do {
    // Digits come out lowest first, hence the reversed copy below.
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n);
  while (count) *p++ = static_cast<uint8_t>(digits[--count]);
  return p;
}

uint8_t* PutRgb(uint8_t* p, uint32_t rgb) {
  *p++ = ';';
  // Red is not masked: bits 24 to 31 must be zero to keep it within 255.
  p = PutNumber(p, rgb >> 16);
  *p++ = ';';
  p = PutNumber(p, rgb >> 8 & 0xFF);
  *p++ = ';';
  return PutNumber(p, rgb & 0xFF);
}
