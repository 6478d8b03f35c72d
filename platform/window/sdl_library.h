// SPDX-License-Identifier: Zlib
#pragma once

// SDL2, reached at run time through a table of the functions the window
// uses: a run that never opens the window maps neither SDL nor the X11,
// Wayland, GL and audio libraries that SDL pulls in. The SDL headers give
// the types; nothing links against SDL.

#include <SDL.h>
#include <stddef.h>

#define TEXTFX_SDL_FUNCTIONS(F) \
  F(SetHint)                    \
  F(SetHintWithPriority)        \
  F(Init)                       \
  F(Quit)                       \
  F(GetError)                   \
  F(GetDisplayBounds)           \
  F(GetDisplayUsableBounds)     \
  F(CreateWindow)               \
  F(DestroyWindow)              \
  F(SetWindowMinimumSize)       \
  F(ShowWindow)                 \
  F(HideWindow)                 \
  F(RaiseWindow)                \
  F(CreateRenderer)             \
  F(DestroyRenderer)            \
  F(GetRendererInfo)            \
  F(GetRendererOutputSize)      \
  F(SetRenderTarget)            \
  F(SetRenderDrawColor)         \
  F(RenderClear)                \
  F(RenderCopy)                 \
  F(RenderPresent)              \
  F(CreateTexture)              \
  F(DestroyTexture)             \
  F(SetTextureScaleMode)        \
  F(UpdateTexture)              \
  F(StartTextInput)             \
  F(PollEvent)                  \
  F(WaitEventTimeout)           \
  F(PushEvent)                  \
  F(GetTicks64)                 \
  F(Delay)

// SDL_Name is reached as sdl.Name.
struct SdlFunctions {
#define TEXTFX_SDL_ENTRY(name) decltype(&::SDL_##name) name;
  TEXTFX_SDL_FUNCTIONS(TEXTFX_SDL_ENTRY)
#undef TEXTFX_SDL_ENTRY
};

// Maps SDL2's run-time library (libSDL2-2.0.so.0, found as the dynamic
// loader finds any) and fills every entry. False when it is missing or
// lacks one of them (older than 2.0.18, or not SDL at all): then error holds
// the loader's reason, cut to size bytes, and the entries are unusable. The
// library stays mapped for the rest of the run: SDL_Quit leaves the threads
// of some GL drivers running its code.
bool LoadSdl(SdlFunctions* sdl, char* error, size_t size);
