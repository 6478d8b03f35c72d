// SPDX-License-Identifier: Zlib
#pragma once

// A bitmap font's own codes as Unicode code points, by the X registry and
// encoding it names (CHARSET_REGISTRY and CHARSET_ENCODING, or its XLFD
// name's last two fields). ISO10646 and ISO8859-1 codes are code points
// already; every other set Debian's X fonts use (ISO8859-2 to 16, KOI8-R
// and -U, ISO646, JIS X 0201, and the double-byte JIS X 0208, GB 2312 and
// KS C 5601, whose codes are a row byte and a column byte) goes through
// the C library's iconv, one code at a time, where the build has iconv
// (TEXTFX_HAVE_ICONV; the WebAssembly build has not).

#include <stddef.h>
#include <stdint.h>

const uint32_t kNoCodePoint = 0xFFFFFFFF;

class CodeMap {
 public:
  CodeMap() = default;
  CodeMap(const CodeMap&) = delete;
  CodeMap& operator=(const CodeMap&) = delete;
  ~CodeMap();

  // Takes the set the registry and encoding name (compared without case).
  // False where this build maps no such set: the font is then refused with
  // TFX_ERROR_ENCODING.
  bool Open(const char* registry, size_t registryLength, const char* encoding, size_t encodingLength);

  // The largest code the set has: 0x10FFFF for ISO10646, 255 for a set of
  // single bytes, 0xFFFF for a double-byte one.
  uint32_t LastCode() const { return last_; }

  // The code point of the font's code, or kNoCodePoint where the set has
  // none for it (or the code is past LastCode()).
  uint32_t CodePoint(uint32_t code);

 private:
  enum Form : uint8_t { kIdentity, kSingle, kDoubleGl, kDoubleGr };
  Form form_ = kIdentity;
  uint32_t last_ = 0;
  void* low_ = nullptr;   // iconv's, for codes below 0x80 (single bytes) or all
  void* high_ = nullptr;  // for single bytes from 0x80, where the set takes another
};

// Whether the bytes of a build can map sets other than ISO10646 and
// ISO8859-1, for the message that refuses one.
bool HaveIconv();
