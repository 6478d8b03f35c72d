// SPDX-License-Identifier: Zlib
#pragma once

// Writers of text into a buffer the caller has made room in, shared by
// every build (DOS's too): each writes at p, returns the end of what it
// wrote, and adds no terminating zero. Nothing from the C library; inline,
// since the picture encoders call them for every cell. Byte is char or
// uint8_t.

#include <stddef.h>
#include <stdint.h>

// A string literal, without its terminating zero; its length is known, so
// the copy is a few moves.
template <typename Byte, size_t N>
Byte* PutLiteral(Byte* p, const char (&text)[N]) {
  for (size_t i = 0; i + 1 < N; ++i) p[i] = static_cast<Byte>(text[i]);
  return p + N - 1;
}

// A string up to its terminating zero.
template <typename Byte>
Byte* PutText(Byte* p, const char* text) {
  while (*text) *p++ = static_cast<Byte>(*text++);
  return p;
}

// n in decimal, the shortest spelling: at most 10 bytes.
template <typename Byte>
Byte* PutDecimal(Byte* p, unsigned n) {
  char digits[10];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n);
  while (count) *p++ = static_cast<Byte>(digits[--count]);
  return p;
}

// "0" to "255", the shortest spelling of each, for the colour components
// the picture encoders send by the million: a look-up instead of divisions
// and branches, in 1 KB that only the builds with those encoders carry.
struct DecimalSpelling {
  char digits[3] = {0, 0, 0};
  uint8_t length = 0;
};
struct DecimalTable {
  DecimalSpelling entry[256];
  constexpr DecimalTable() : entry() {
    for (int i = 0; i < 256; ++i) {
      DecimalSpelling& d = entry[i];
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
inline constexpr DecimalTable kDecimalSpellings;

// As PutDecimal for 0 to 255; writes 3 bytes whatever the length, so the
// piece needs room for them.
template <typename Byte>
Byte* PutDecimalByte(Byte* p, uint8_t n) {
  const DecimalSpelling& d = kDecimalSpellings.entry[n];
  p[0] = static_cast<Byte>(d.digits[0]);
  p[1] = static_cast<Byte>(d.digits[1]);
  p[2] = static_cast<Byte>(d.digits[2]);
  return p + d.length;
}

// The last `digits` decimal digits of n, zeros in front.
template <typename Byte>
Byte* PutFixedDecimal(Byte* p, unsigned n, int digits) {
  for (int i = digits - 1; i >= 0; --i, n /= 10) p[i] = static_cast<Byte>('0' + n % 10);
  return p + digits;
}

// The last `digits` hexadecimal digits of value, upper case, zeros in front.
template <typename Byte>
Byte* PutHex(Byte* p, uint32_t value, int digits) {
  for (int i = digits - 1; i >= 0; --i, value >>= 4) p[i] = static_cast<Byte>("0123456789ABCDEF"[value & 0xF]);
  return p + digits;
}
