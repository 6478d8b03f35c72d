// SPDX-License-Identifier: Zlib
#include "native_compressor.h"

#if defined(TEXTFX_COMPRESSOR_LIBDEFLATE)
#include <libdeflate.h>
#elif defined(TEXTFX_COMPRESSOR_ZLIB)
#include <zlib.h>
#else
#include <stdlib.h>
#endif

namespace {

#if defined(TEXTFX_COMPRESSOR_LIBDEFLATE)
size_t Compress(void* context, const uint8_t* input, size_t size, uint8_t* out, size_t capacity) {
  return libdeflate_zlib_compress(static_cast<libdeflate_compressor*>(context), input, size, out, capacity);
}

size_t MostBytes(void* context, size_t size) {
  return libdeflate_zlib_compress_bound(static_cast<libdeflate_compressor*>(context), size);
}
#elif defined(TEXTFX_COMPRESSOR_ZLIB)
size_t Compress(void*, const uint8_t* input, size_t size, uint8_t* out, size_t capacity) {
  uLongf length = capacity;
  return compress2(out, &length, input, size, 6) == Z_OK ? length : 0;
}

size_t MostBytes(void*, size_t size) { return compressBound(size); }
#endif

}  // namespace

bool OpenNativeCompressor(PngCompressor* compressor) {
#if defined(TEXTFX_COMPRESSOR_LIBDEFLATE)
  libdeflate_compressor* state = libdeflate_alloc_compressor(7);
  if (!state) return false;
  *compressor = {Compress, MostBytes, state, nullptr};
#elif defined(TEXTFX_COMPRESSOR_ZLIB)
  *compressor = {Compress, MostBytes, nullptr, nullptr};
#else
  auto* workspace = static_cast<DeflateWorkspace*>(malloc(sizeof(DeflateWorkspace)));
  if (!workspace) return false;
  *compressor = OwnDeflate(workspace);
#endif
  return true;
}

void CloseNativeCompressor(PngCompressor* compressor) {
#if defined(TEXTFX_COMPRESSOR_LIBDEFLATE)
  libdeflate_free_compressor(static_cast<libdeflate_compressor*>(compressor->context));
#elif !defined(TEXTFX_COMPRESSOR_ZLIB)
  free(compressor->context);
#endif
  compressor->context = nullptr;
}
