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

// The same compressor making its stream a piece at a time, for PNG files
// written a band at a time (PngStream), in pieces of kPngPieceBytes of
// rows: with libdeflate, each piece a whole deflate stream of its own
// opened to the next (deflate_blocks.h), so each starts without the window
// of the one before, and the file comes out a little larger than one
// stream's (docs/performance.md); with zlib, one stream fed as it goes. After a last piece it starts the next stream.
// False where the build has neither, or there is no memory; Close frees
// what Open took.
bool OpenNativePieceCompressor(PngPieceCompressor* compressor);
void CloseNativePieceCompressor(PngPieceCompressor* compressor);
