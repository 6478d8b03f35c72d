#pragma once

// libdeflate, zlib and libpng for textfx-render, mapped at run time and
// only by the runs that read a gzip'd font or a PNG backdrop, as the demo
// maps them: a banner in a built-in or plain font starts without any, and
// the package depends on none. gzip is unpacked by libdeflate where it is
// installed, else by zlib. Their headers give the types.

#include <libdeflate.h>
#include <png.h>
#include <stddef.h>
#include <zlib.h>

#define TEXTFX_RENDER_LIBDEFLATE_FUNCTIONS(F) F(alloc_decompressor) F(gzip_decompress_ex) F(free_decompressor)
#define TEXTFX_RENDER_ZLIB_FUNCTIONS(F) F(inflateInit2_) F(inflate) F(inflateReset) F(inflateEnd)

#define TEXTFX_RENDER_PNG_FUNCTIONS(F)                                                                        \
  F(create_read_struct) F(create_info_struct) F(destroy_read_struct) F(set_longjmp_fn) F(longjmp) F(error)  \
  F(set_read_fn) F(get_io_ptr) F(read_info) F(get_color_type) F(get_bit_depth) F(set_packing)               \
  F(read_update_info) F(get_image_width) F(get_image_height) F(read_image) F(get_PLTE)

// libdeflate's libdeflate_name is reached as libdeflate.name, zlib's name
// as zlib.name, libpng's png_name as png.name.
struct LibdeflateFunctions {
#define TEXTFX_RENDER_ENTRY(name) decltype(&::libdeflate_##name) name;
  TEXTFX_RENDER_LIBDEFLATE_FUNCTIONS(TEXTFX_RENDER_ENTRY)
#undef TEXTFX_RENDER_ENTRY
};
struct GzipFunctions {
#define TEXTFX_RENDER_ENTRY(name) decltype(&::name) name;
  TEXTFX_RENDER_ZLIB_FUNCTIONS(TEXTFX_RENDER_ENTRY)
#undef TEXTFX_RENDER_ENTRY
};
struct PngReadFunctions {
#define TEXTFX_RENDER_ENTRY(name) decltype(&::png_##name) name;
  TEXTFX_RENDER_PNG_FUNCTIONS(TEXTFX_RENDER_ENTRY)
#undef TEXTFX_RENDER_ENTRY
};

// Each maps its library (libdeflate.so.0, libz.so.1, libpng16.so.16) once
// and returns its table, or null with the loader's reason in error (cut to
// size bytes).
const LibdeflateFunctions* Libdeflate(char* error, size_t size);
const GzipFunctions* Gzip(char* error, size_t size);
const PngReadFunctions* PngReader(char* error, size_t size);
