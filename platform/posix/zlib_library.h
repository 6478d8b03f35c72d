// SPDX-License-Identifier: Zlib
#pragma once

// zlib, reached at run time through a table of the functions the kitty
// pictures use: only a run that draws them maps it. zlib's header gives the
// types; nothing links against zlib.

#include <stddef.h>

#include "encoders/png_writer.h"

#if defined(TEXTFX_WITH_ZLIB)
#include <zlib.h>

struct ZlibFunctions {
  decltype(&::compress2) compress2;
  decltype(&::crc32) crc32;
};
#else
// A build without zlib's header (zlib1g-dev) draws no kitty frames: the
// table is never filled, as LoadZlib fails, saying so.
struct ZlibFunctions {
  void* compress2;
  void* crc32;
};
#endif

// Maps zlib's run-time library (libz.so.1, found as the dynamic loader finds
// any) and fills the table. False when it is missing or lacks a function:
// then error holds the loader's reason, cut to size bytes, and the table is
// unusable.
bool LoadZlib(ZlibFunctions* zlib, char* error, size_t size);

// The PNG writer's compressor of the kitty frames: zlib's compress2 at its
// fastest level (the terminal's frames go out many times a second), the
// rows stored where it fails (zlib without memory, under an address-space
// limit), never an empty picture. zlib must stay loaded while it is used.
PngCompressor ZlibPngCompressor(const ZlibFunctions* zlib);
