#include "sdl_library.h"

#include <dlfcn.h>
#include <stdio.h>

namespace {

// Copies the loader's reason; the library, whose code has not run, goes.
bool Fail(void* library, char* error, size_t size) {
  snprintf(error, size, "%s", dlerror());
  if (library) dlclose(library);
  return false;
}

}  // namespace

bool LoadSdl(SdlFunctions* sdl, char* error, size_t size) {
  void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!library) return Fail(library, error, size);
#define TEXTFX_SDL_LOAD(name)                                                       \
  sdl->name = reinterpret_cast<decltype(sdl->name)>(dlsym(library, "SDL_" #name)); \
  if (!sdl->name) return Fail(library, error, size);
  TEXTFX_SDL_FUNCTIONS(TEXTFX_SDL_LOAD)
#undef TEXTFX_SDL_LOAD
  return true;
}
