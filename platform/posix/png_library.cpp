// SPDX-License-Identifier: Zlib
#include "png_library.h"

#include "shared_library.h"

// Expands the same list that declares PngFunctions into strings, so kNames keeps the order of the
// table's entries.
bool LoadPng(PngFunctions* png, char* error, size_t size) {
#define TEXTFX_PNG_NAME(name) #name,
  static const char* const kNames[] = {TEXTFX_PNG_FUNCTIONS(TEXTFX_PNG_NAME)};
#undef TEXTFX_PNG_NAME
  return LoadLibraryTable("libpng16.so.16", "png_", kNames, png, error, size);
}
