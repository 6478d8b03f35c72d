// SPDX-License-Identifier: Zlib
#include "sdl_library.h"

#include "posix/shared_library.h"

// Builds the lookup names from the same list that declares SdlFunctions' members, so names and
// entries keep one order.
bool LoadSdl(SdlFunctions* sdl, char* error, size_t size) {
#define TEXTFX_SDL_NAME(name) #name,
  static const char* const kNames[] = {TEXTFX_SDL_FUNCTIONS(TEXTFX_SDL_NAME)};
#undef TEXTFX_SDL_NAME
  return LoadLibraryTable("libSDL2-2.0.so.0", "SDL_", kNames, sdl, error, size);
}
