// SPDX-License-Identifier: Zlib
#pragma once

// libpng for textfx-render, mapped at run time and only by the runs that
// read a PNG backdrop, as the demo maps it: the package does not depend on
// it. Its header gives the types.

#if defined(TEXTFX_WITH_PNG)
#include <png.h>
#include <stddef.h>

#define TEXTFX_RENDER_PNG_FUNCTIONS(F)                                                                        \
  F(create_read_struct) F(create_info_struct) F(destroy_read_struct) F(set_longjmp_fn) F(longjmp) F(error)  \
  F(set_read_fn) F(get_io_ptr) F(read_info) F(get_color_type) F(get_bit_depth) F(set_packing)               \
  F(read_update_info) F(get_image_width) F(get_image_height) F(read_image) F(set_expand) F(set_strip_16)  \
  F(set_gray_to_rgb) F(set_filler) F(set_tRNS_to_alpha) F(get_valid)

// libpng's png_name is reached as png.name.
struct PngReadFunctions {
#define TEXTFX_RENDER_ENTRY(name) decltype(&::png_##name) name;
  TEXTFX_RENDER_PNG_FUNCTIONS(TEXTFX_RENDER_ENTRY)
#undef TEXTFX_RENDER_ENTRY
};

// Maps libpng16.so.16 once and returns its table, or null with the
// loader's reason in error (cut to size bytes).
const PngReadFunctions* PngReader(char* error, size_t size);

#endif
