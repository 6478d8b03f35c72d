/*
 * Translates between codepage 437 and Unicode through one shared table of the upper 128
 * characters, which iconv fills the first time either direction needs it. ASCII is answered
 * without the table.
 */
#include "codepage.h"

#include <iconv.h>

namespace {

struct HighHalf {
  bool loaded;
  uint32_t codePoints[128];  // byte 80h + i; 0 where unknown
};
HighHalf highHalf = {false, {}};

// Asks the converter once for all 128 bytes; a byte it can't convert stays 0.
const HighHalf& LoadHighHalf() {
  if (highHalf.loaded) return highHalf;
  // Set before the converter is opened, so a failed iconv_open is not repeated; the table then
  // stays all 0.
  highHalf.loaded = true;
  iconv_t converter = iconv_open("UTF-32LE", "IBM437");
  if (converter == reinterpret_cast<iconv_t>(-1)) return highHalf;
  for (int i = 0; i < 128; ++i) {
    char in = static_cast<char>(0x80 + i);
    unsigned char out[4];
    char* inPointer = &in;
    char* outPointer = reinterpret_cast<char*>(out);
    size_t inLeft = 1;
    size_t outLeft = sizeof out;
    // Success means one character that filled all four bytes, which are joined lowest byte first.
    if (iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft) == 0 && outLeft == 0)
      highHalf.codePoints[i] = uint32_t{out[0]} | uint32_t{out[1]} << 8 | uint32_t{out[2]} << 16 |
                               uint32_t{out[3]} << 24;
  }
  iconv_close(converter);
  return highHalf;
}

}  // namespace

uint32_t UnicodeOfHighByte(uint8_t byte) {
  if (byte < 0x80) return 0;
  return LoadHighHalf().codePoints[byte - 0x80];
}

uint8_t Codepage437Of(uint32_t codePoint) {
  if (codePoint < 0x80) return static_cast<uint8_t>(codePoint);
  const HighHalf& table = LoadHighHalf();
  // Unknown entries hold 0 and can't match, since codePoint is at least 80h here.
  for (int i = 0; i < 128; ++i)
    if (table.codePoints[i] == codePoint) return static_cast<uint8_t>(0x80 + i);
  return 0;
}
