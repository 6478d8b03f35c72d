#pragma once

// zlib and libpng for textfx-render, mapped at run time and only by the
// runs that read a gzip'd font or a PNG backdrop, as the demo maps them:
// a banner in a built-in or plain font starts without either, and the
// package depends on neither. Their headers give the types.

#include <png.h>
#include <stddef.h>
#include <zlib.h>

#define TEXTFX_RENDER_ZLIB_FUNCTIONS(F) F(inflateInit2_) F(inflate) F(inflateReset) F(inflateEnd)

#define TEXTFX_RENDER_PNG_FUNCTIONS(F)                                                                        \
  F(create_read_struct) F(create_info_struct) F(destroy_read_struct) F(set_longjmp_fn) F(longjmp) F(error)  \
  F(set_read_fn) F(get_io_ptr) F(read_info) F(get_color_type) F(get_bit_depth) F(set_packing)               \
  F(read_update_info) F(get_image_width) F(get_image_height) F(read_image) F(get_PLTE)

// zlib's name is reached as zlib.name, libpng's png_name as png.name.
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

// Each maps its library (libz.so.1, libpng16.so.16) once and returns its
// table, or null with the loader's reason in error (cut to size bytes).
const GzipFunctions* Gzip(char* error, size_t size);
const PngReadFunctions* PngReader(char* error, size_t size);
