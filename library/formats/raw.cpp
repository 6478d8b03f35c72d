// SPDX-License-Identifier: Zlib
#include <string.h>

#include "font_builder.h"
#include "formats.h"

// Copies the table that follows skip bytes into a font of 256 glyphs, one byte a row: 4096 bytes
// give 16 rows. Skip must not exceed size.
tfx_font* ParseByteTable(const uint8_t* bytes, size_t size, size_t skip, int* error) {
  const size_t rows = (size - skip) / 256;
  FontBuilder builder;
  if (!StartFont(&builder, 8, static_cast<unsigned>(rows), 256, 0, 0, error)) return nullptr;
  memcpy(builder.glyphs, bytes + skip, 256 * rows);
  return FinishFont(&builder, error);
}
