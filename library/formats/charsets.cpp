// SPDX-License-Identifier: Zlib
#include "charsets.h"

#include <string.h>

#if defined(TEXTFX_HAVE_ICONV)
#include <iconv.h>
#endif

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameText(const char* a, size_t length, const char* b) {
  if (length != strlen(b)) return false;
  for (size_t i = 0; i < length; ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

#if defined(TEXTFX_HAVE_ICONV)

// X's names for the sets and iconv's. A double-byte set's fonts give their
// codes as the two 7-bit bytes of its rows and columns (encoding 0, "GL"),
// which the EUC form of the same set takes with their top bits set.
// JIS X 0201's Roman half differs from ASCII in two places (yen, overline),
// so its two halves go through two converters.
struct NamedSet {
  const char* registry;
  const char* encoding;  // null: any
  const char* low;       // iconv's name
  const char* high;      // for single bytes from 0x80; null: the same
  bool doubleByte;
};

const NamedSet kNamedSets[] = {
    {"iso8859", "2", "ISO-8859-2", nullptr, false},    {"iso8859", "3", "ISO-8859-3", nullptr, false},
    {"iso8859", "4", "ISO-8859-4", nullptr, false},    {"iso8859", "5", "ISO-8859-5", nullptr, false},
    {"iso8859", "6", "ISO-8859-6", nullptr, false},    {"iso8859", "7", "ISO-8859-7", nullptr, false},
    {"iso8859", "8", "ISO-8859-8", nullptr, false},    {"iso8859", "9", "ISO-8859-9", nullptr, false},
    {"iso8859", "10", "ISO-8859-10", nullptr, false},  {"iso8859", "11", "ISO-8859-11", nullptr, false},
    {"iso8859", "13", "ISO-8859-13", nullptr, false},  {"iso8859", "14", "ISO-8859-14", nullptr, false},
    {"iso8859", "15", "ISO-8859-15", nullptr, false},  {"iso8859", "16", "ISO-8859-16", nullptr, false},
    {"koi8", "r", "KOI8-R", nullptr, false},           {"koi8", "u", "KOI8-U", nullptr, false},
    {"koi8", "ru", "KOI8-RU", nullptr, false},         {"iso646.1991", "irv", "ASCII", nullptr, false},
    {"ascii", nullptr, "ASCII", nullptr, false},       {"tis620", nullptr, "TIS-620", nullptr, false},
    {"viscii1.1", nullptr, "VISCII", nullptr, false},  {"microsoft", "cp1250", "CP1250", nullptr, false},
    {"microsoft", "cp1251", "CP1251", nullptr, false}, {"microsoft", "cp1252", "CP1252", nullptr, false},
    {"jisx0201.1976", nullptr, "JIS_C6220-1969-RO", "SHIFT_JIS", false},
    {"jisx0208.1983", nullptr, "EUC-JP", nullptr, true}, {"jisx0208.1990", nullptr, "EUC-JP", nullptr, true},
    {"gb2312.1980", nullptr, "EUC-CN", nullptr, true},   {"ksc5601.1987", nullptr, "EUC-KR", nullptr, true},
    {"ksc5601.1992", nullptr, "EUC-KR", nullptr, true},  {"big5", nullptr, "BIG5", nullptr, true},
};

void* OpenConverter(const char* from) {
  iconv_t converter = iconv_open("UTF-32LE", from);
  return converter == reinterpret_cast<iconv_t>(-1) ? nullptr : reinterpret_cast<void*>(converter);
}

uint32_t Convert(void* converter, const uint8_t* bytes, size_t count) {
  char in[2];
  memcpy(in, bytes, count);
  uint8_t out[8];
  char* from = in;
  char* to = reinterpret_cast<char*>(out);
  size_t left = count, room = sizeof out;
  iconv_t handle = reinterpret_cast<iconv_t>(converter);
  // A stateful set would keep a shift between calls; these have none, but
  // the reset costs nothing.
  iconv(handle, nullptr, nullptr, nullptr, nullptr);
  if (iconv(handle, &from, &left, &to, &room) == static_cast<size_t>(-1) || left != 0 || room != 4) {
    return kNoCodePoint;
  }
  const uint32_t code = out[0] | out[1] << 8 | out[2] << 16 | uint32_t{out[3]} << 24;
  return code <= 0x10FFFF ? code : kNoCodePoint;
}

#endif

}  // namespace

CodeMap::~CodeMap() {
#if defined(TEXTFX_HAVE_ICONV)
  if (high_ && high_ != low_) iconv_close(reinterpret_cast<iconv_t>(high_));
  if (low_) iconv_close(reinterpret_cast<iconv_t>(low_));
#endif
}

bool CodeMap::Open(const char* registry, size_t registryLength, const char* encoding, size_t encodingLength) {
  if (SameText(registry, registryLength, "iso10646")) {
    form_ = kIdentity;
    last_ = 0x10FFFF;
    return true;
  }
  if (SameText(registry, registryLength, "iso8859") && SameText(encoding, encodingLength, "1")) {
    form_ = kIdentity;
    last_ = 0xFF;
    return true;
  }
#if defined(TEXTFX_HAVE_ICONV)
  for (const NamedSet& set : kNamedSets) {
    if (!SameText(registry, registryLength, set.registry)) continue;
    if (set.encoding && !SameText(encoding, encodingLength, set.encoding)) continue;
    low_ = OpenConverter(set.low);
    high_ = set.high ? OpenConverter(set.high) : low_;
    if (!low_ || !high_) return false;
    if (set.doubleByte) {
      // Big5's fonts give the bytes as they are; the others' 7-bit halves.
      form_ = SameText(encoding, encodingLength, "0") && !SameText(set.low, strlen(set.low), "BIG5") ? kDoubleGl
                                                                                                     : kDoubleGr;
      last_ = 0xFFFF;
    } else {
      form_ = kSingle;
      last_ = 0xFF;
    }
    return true;
  }
#endif
  return false;
}

uint32_t CodeMap::CodePoint(uint32_t code) {
  if (code > last_) return kNoCodePoint;
  if (form_ == kIdentity) return code;
#if defined(TEXTFX_HAVE_ICONV)
  uint8_t bytes[2];
  if (form_ == kSingle) {
    bytes[0] = static_cast<uint8_t>(code);
    return Convert(code < 0x80 ? low_ : high_, bytes, 1);
  }
  // Double-byte fonts hold ASCII (or nothing) in row 0.
  if (code < 0x80) return code;
  const uint8_t top = form_ == kDoubleGl ? 0x80 : 0;
  bytes[0] = static_cast<uint8_t>(code >> 8 | top);
  bytes[1] = static_cast<uint8_t>((code & 0xFF) | top);
  return Convert(low_, bytes, 2);
#else
  return kNoCodePoint;
#endif
}

bool HaveIconv() {
#if defined(TEXTFX_HAVE_ICONV)
  return true;
#else
  return false;
#endif
}
