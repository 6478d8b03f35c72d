/*
 * Maps libpng at run time and fills the caller's table by name, stopping at the first function the
 * library lacks.
 */
#include "png_library.h"

#include <dlfcn.h>
#include <stdio.h>

namespace {

// Copies the loader's reason before dlclose, which may replace it; library is null when dlopen
// failed.
bool Fail(void* library, char* error, size_t size) {
  snprintf(error, size, "%s", dlerror());
  if (library) dlclose(library);
  return false;
}

}  // namespace

bool LoadPng(PngFunctions* png, char* error, size_t size) {
  void* library = dlopen("libpng16.so.16", RTLD_NOW | RTLD_LOCAL);
  if (!library) return Fail(library, error, size);
#define TEXTFX_PNG_LOAD(name)                                                       \
  png->name = reinterpret_cast<decltype(png->name)>(dlsym(library, "png_" #name)); \
  if (!png->name) return Fail(library, error, size);
  TEXTFX_PNG_FUNCTIONS(TEXTFX_PNG_LOAD)
#undef TEXTFX_PNG_LOAD
  return true;
}
