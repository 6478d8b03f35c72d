// SPDX-License-Identifier: Zlib
#pragma once

// Whether the window's pictures are better drawn by a GPU or by SDL's
// software renderer. A 320x200 picture needs no GPU; where the only GL is
// Mesa's software one (llvmpipe), starting it (LLVM and its shaders) costs
// several times what the rest of the window's first frame does.

#include <SDL.h>

// True where a GPU can draw into window: this process may open one of the
// kernel's GPU devices (a DRM render node, or NVIDIA's own), and on X11 the
// server also gives its clients direct rendering (DRI3, DRI2 or NVIDIA's
// GLX), which Xvfb, for one, does not. False for every other video driver
// (offscreen, dummy) and wherever the check itself cannot be made.
bool GpuDrawsInto(SDL_Window* window);
