// SPDX-License-Identifier: Zlib
#include "native_compressor.h"

#if TEXTFX_WITH_LIBDEFLATE
#include <libdeflate.h>
#else
#include <zlib.h>
#endif

namespace {

#if TEXTFX_WITH_LIBDEFLATE
const int kLevel = 7;

size_t Compress(void* context, const uint8_t* input, size_t size, uint8_t* out, size_t capacity) {
  return libdeflate_zlib_compress(static_cast<libdeflate_compressor*>(context), input, size, out, capacity);
}

size_t MostBytes(void* context, size_t size) {
  return libdeflate_zlib_compress_bound(static_cast<libdeflate_compressor*>(context), size);
}
#else
const int kLevel = 6;

size_t Compress(void*, const uint8_t* input, size_t size, uint8_t* out, size_t capacity) {
  uLongf length = capacity;
  return compress2(out, &length, input, size, kLevel) == Z_OK ? length : 0;
}

size_t MostBytes(void*, size_t size) { return compressBound(size); }
#endif

}  // namespace

bool OpenNativeCompressor(PngCompressor* compressor) {
#if TEXTFX_WITH_LIBDEFLATE
  libdeflate_compressor* state = libdeflate_alloc_compressor(kLevel);
  if (!state) return false;
  *compressor = {Compress, MostBytes, state};
#else
  *compressor = {Compress, MostBytes, nullptr};
#endif
  return true;
}

void CloseNativeCompressor(PngCompressor* compressor) {
#if TEXTFX_WITH_LIBDEFLATE
  libdeflate_free_compressor(static_cast<libdeflate_compressor*>(compressor->context));
#endif
  compressor->context = nullptr;
}
