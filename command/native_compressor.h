// SPDX-License-Identifier: Zlib
#pragma once

// The PNG compressor of the native build (the web build has only our own,
// png_writer.h's OwnDeflate): Debian's libdeflate at level 7, the fastest
// of its levels whose files come within 1 % of its level 9 on pages of
// text (its level 6 is 6 % larger there), many times faster than our own
// deflate or zlib for the same size. Without libdeflate at configure time,
// zlib at level 6. docs/performance.md has the measurements.
//
// Open allocates the compressor's state (about 1 MB); false when there is
// no memory for it. Close frees it.

#include "png_writer.h"

bool OpenNativeCompressor(PngCompressor* compressor);
void CloseNativeCompressor(PngCompressor* compressor);
