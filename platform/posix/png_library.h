// SPDX-License-Identifier: Zlib
#pragma once

// libpng, reached at run time through a table of the functions the capture
// uses: only a run with TEXTFX_CAPTURE maps it, and zlib and the maths
// library with it. The libpng headers give the types; nothing links
// against libpng.

#include <png.h>
#include <stddef.h>

#define TEXTFX_PNG_FUNCTIONS(F) \
  F(create_write_struct)        \
  F(create_info_struct)         \
  F(destroy_write_struct)       \
  F(set_longjmp_fn)             \
  F(longjmp)                    \
  F(init_io)                    \
  F(set_IHDR)                   \
  F(set_PLTE)                   \
  F(write_info)                 \
  F(write_row)                  \
  F(write_end)

// png_name is reached as png.name.
struct PngFunctions {
#define TEXTFX_PNG_ENTRY(name) decltype(&::png_##name) name;
  TEXTFX_PNG_FUNCTIONS(TEXTFX_PNG_ENTRY)
#undef TEXTFX_PNG_ENTRY
};

// Maps libpng's run-time library (libpng16.so.16, found as the dynamic
// loader finds any) and fills every entry. False when it is missing or lacks
// one of them: then error holds the loader's reason, cut to size bytes, and
// the entries are unusable.
bool LoadPng(PngFunctions* png, char* error, size_t size);
