#include "run_time_libraries.h"

#include "shared_library.h"

const LibdeflateFunctions* Libdeflate(char* error, size_t size) {
  static LibdeflateFunctions table;
  static bool loaded = false;
#define TEXTFX_RENDER_NAME(name) #name,
  static const char* const kNames[] = {TEXTFX_RENDER_LIBDEFLATE_FUNCTIONS(TEXTFX_RENDER_NAME)};
#undef TEXTFX_RENDER_NAME
  if (!loaded) loaded = LoadLibraryTable("libdeflate.so.0", "libdeflate_", kNames, &table, error, size);
  return loaded ? &table : nullptr;
}

const GzipFunctions* Gzip(char* error, size_t size) {
  static GzipFunctions table;
  static bool loaded = false;
#define TEXTFX_RENDER_NAME(name) #name,
  static const char* const kNames[] = {TEXTFX_RENDER_ZLIB_FUNCTIONS(TEXTFX_RENDER_NAME)};
#undef TEXTFX_RENDER_NAME
  if (!loaded) loaded = LoadLibraryTable("libz.so.1", "", kNames, &table, error, size);
  return loaded ? &table : nullptr;
}

const PngReadFunctions* PngReader(char* error, size_t size) {
  static PngReadFunctions table;
  static bool loaded = false;
#define TEXTFX_RENDER_NAME(name) #name,
  static const char* const kNames[] = {TEXTFX_RENDER_PNG_FUNCTIONS(TEXTFX_RENDER_NAME)};
#undef TEXTFX_RENDER_NAME
  if (!loaded) loaded = LoadLibraryTable("libpng16.so.16", "png_", kNames, &table, error, size);
  return loaded ? &table : nullptr;
}
