// SPDX-License-Identifier: Zlib
#include <string.h>

#include "font_builder.h"
#include "font_data.h"
#include "formats.h"
#include "textfx/textfx.h"

namespace {

const size_t kVgaHeaderBytes = 18;
// A headerless table is told by its size alone; past 32 rows a glyph, sizes
// of 256 x N bytes are as likely to be anything else.
const size_t kMaxTableRows = 32;

bool StartsWith(const uint8_t* bytes, size_t size, const char* signature, size_t length) {
  return size >= length && memcmp(bytes, signature, length) == 0;
}

// A table of 256 glyphs of one byte per row: 256 x N bytes, N = 1..32.
bool IsByteTable(size_t bytes) {
  return bytes > 0 && bytes % 256 == 0 && bytes / 256 <= kMaxTableRows;
}

}  // namespace

bool HasOwnSignature(const uint8_t* bytes, size_t size) {
  return StartsWith(bytes, size, "\x36\x04", 2) || StartsWith(bytes, size, "\x72\xb5\x4a\x86", 4) ||
         StartsWith(bytes, size, "\x01" "fcp", 4) || StartsWith(bytes, size, "STARTFONT", 9);
}

tfx_font* ParseFont(const uint8_t* bytes, size_t size, int* error) {
  int ignored;
  // A caller may pass null for error; the parsers then still have somewhere to write.
  if (!error) error = &ignored;
  *error = TFX_OK;
  if (!bytes || size == 0) {
    *error = TFX_ERROR_ARGUMENT;
    return nullptr;
  }
  tfx_font* font = nullptr;
  if (StartsWith(bytes, size, "\x36\x04", 2)) {
    font = ParsePsf1(bytes, size, error);
  } else if (StartsWith(bytes, size, "\x72\xb5\x4a\x86", 4)) {
    font = ParsePsf2(bytes, size, error);
  } else if (StartsWith(bytes, size, "\x01" "fcp", 4)) {
    font = ParsePcf(bytes, size, error);
  } else if (StartsWith(bytes, size, "STARTFONT", 9)) {
    font = ParseBdf(bytes, size, error);
  } else if (IsByteTable(size)) {
    font = ParseByteTable(bytes, size, 0, error);
  } else if (size > kVgaHeaderBytes && IsByteTable(size - kVgaHeaderBytes)) {
    // A size of 4114, for example, leaves 4096 bytes past the header, so 16 rows.
    font = ParseByteTable(bytes, size, kVgaHeaderBytes, error);
  } else {
    *error = TFX_ERROR_FORMAT;
  }
  if (font) *error = TFX_OK;
  return font;
}
