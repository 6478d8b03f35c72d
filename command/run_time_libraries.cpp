// SPDX-License-Identifier: Zlib
#include "run_time_libraries.h"

// Nothing without libpng's header: the command then reads no PNG.
#if defined(TEXTFX_WITH_PNG)

#include "posix/shared_library.h"

namespace {

// The library's table, mapped by the first call that finds it.
template <typename Table, size_t count>
const Table* Mapped(const char* library, const char* prefix, const char* const (&names)[count], char* error,
                    size_t size) {
  static Table table;
  static bool loaded = false;
  // Failure is not remembered, so the next call tries again.
  if (!loaded) loaded = LoadLibraryTable(library, prefix, names, &table, error, size);
  return loaded ? &table : nullptr;
}

#define TEXTFX_RENDER_NAME(name) #name,
const char* const kPngNames[] = {TEXTFX_RENDER_PNG_FUNCTIONS(TEXTFX_RENDER_NAME)};
#undef TEXTFX_RENDER_NAME

}  // namespace

const PngReadFunctions* PngReader(char* error, size_t size) {
  return Mapped<PngReadFunctions>("libpng16.so.16", "png_", kPngNames, error, size);
}

#endif
