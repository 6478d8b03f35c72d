// SPDX-License-Identifier: Zlib
#pragma once

// The PNG compressor of the native build (the web build has only our own,
// png_writer.h's OwnDeflate): Debian's libdeflate at level 7, the fastest
// of its levels whose files come within 1 % of its level 9 on pages of
// text (level 6 is 5 % larger there), several times faster than zlib or
// our own deflate at the same size. A build without libdeflate takes zlib
// at level 6; one without either, our own deflate. docs/performance.md has
// the measurements.
//
// Open allocates the compressor's state (about 1 MB); false when there is
// no memory for it. Close frees it.

#include "encoders/png_writer.h"

bool OpenNativeCompressor(PngCompressor* compressor);
void CloseNativeCompressor(PngCompressor* compressor);
