// SPDX-License-Identifier: Zlib
#include "zlib_library.h"

#include <stdio.h>
#include <string.h>

#include "encoders/deflate.h"
#include "shared_library.h"

#if defined(TEXTFX_WITH_ZLIB)
namespace {

// size bytes as a zlib stream of stored deflate blocks of at most 65535
// bytes each, which needs no memory: the header, each block's length and
// its complement and its bytes, the Adler-32. 0 where it does not fit.
size_t Store(const uint8_t* input, size_t size, uint8_t* out, size_t capacity) {
  if (capacity < size + 5 * (size / 65535 + 1) + 6) return 0;
  uint8_t* p = out;
  *p++ = 0x78;  // deflate, a 32 KB window
  *p++ = 0x01;  // no preset dictionary, the check bits
  size_t at = 0;
  do {
    const size_t count = size - at < 65535 ? size - at : 65535;
    *p++ = at + count == size ? 0x01 : 0x00;  // stored, the final block or not
    *p++ = static_cast<uint8_t>(count);
    *p++ = static_cast<uint8_t>(count >> 8);
    *p++ = static_cast<uint8_t>(~count);
    *p++ = static_cast<uint8_t>(~count >> 8);
    memcpy(p, input + at, count);
    p += count;
    at += count;
  } while (at < size);
  const uint32_t adler = UpdateAdler32(1, input, size);
  for (int shift = 24; shift >= 0; shift -= 8) *p++ = static_cast<uint8_t>(adler >> shift);
  return static_cast<size_t>(p - out);
}

size_t Compress(void* context, const uint8_t* input, size_t size, uint8_t* out, size_t capacity) {
  const ZlibFunctions* zlib = static_cast<const ZlibFunctions*>(context);
  uLongf length = static_cast<uLongf>(capacity);
  if (zlib->compress2(out, &length, input, static_cast<uLong>(size), Z_BEST_SPEED) == Z_OK) return length;
  return Store(input, size, out, capacity);
}

// zlib's crc32, which reads eight bytes at a time, through the table
// ZlibPngCompressor was given: the PNG writer asks for it by pointer alone.
const ZlibFunctions* gZlib;

uint32_t Crc32(uint32_t crc, const uint8_t* bytes, size_t count) {
  return static_cast<uint32_t>(gZlib->crc32(crc, bytes, static_cast<uInt>(count)));
}

// zlib's compressBound, which the stored blocks stay under too.
size_t MostBytes(void*, size_t size) { return size + (size >> 12) + (size >> 14) + (size >> 25) + 13; }

}  // namespace

bool LoadZlib(ZlibFunctions* zlib, char* error, size_t size) {
  // Same order as ZlibFunctions' members.
  static const char* const kNames[] = {"compress2", "crc32"};
  return LoadLibraryTable("libz.so.1", "", kNames, zlib, error, size);
}

PngCompressor ZlibPngCompressor(const ZlibFunctions* zlib) {
  gZlib = zlib;
  return PngCompressor{Compress, MostBytes, const_cast<ZlibFunctions*>(zlib), Crc32};
}
#else
bool LoadZlib(ZlibFunctions*, char* error, size_t size) {
  snprintf(error, size, "this build was made without zlib's header (zlib1g-dev)");
  return false;
}

PngCompressor ZlibPngCompressor(const ZlibFunctions*) { return PngCompressor{}; }
#endif
