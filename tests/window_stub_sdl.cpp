// SPDX-License-Identifier: Zlib
// Stands in for libSDL2-2.0.so.0 where SDL is broken or too old: the library
// loads, but of the functions the window calls it has only SDL_Init.
extern "C" int SDL_Init(unsigned) { return -1; }
