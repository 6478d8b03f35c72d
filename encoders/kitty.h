// SPDX-License-Identifier: Zlib
#pragma once

// Pictures as kitty graphics protocol images: the demo's 320x200 frame,
// and any PNG file.

#include <stddef.h>
#include <stdint.h>

#include "frame_output.h"
#include "grid_scaler.h"
#include "png_writer.h"

// The most bytes the PNG of a frame takes (PngMostBytes) with a compressor
// whose most for the rows of 321 bytes (64200 bytes) is zlib's
// compressBound, 64231.
const size_t kKittyPngMostBytes = 8 + (12 + 13) + (12 + 768) + 13 + (12 + 64231) + 12;

// The frame as an indexed PNG (f=100) by png_writer.h, its colours widened
// as the DAC shows them, each row filtered "up" (the difference from the
// row above, which leaves the many rows alike as runs of zero), deflated by
// compressor (whose mostBytes stays within zlib's compressBound). Image and
// placement id 1 (each frame replaces the last), scaled by the terminal over the grid's cells, the cursor left
// where it was, and q=2 so no reply ever reaches the keyboard input. Sent
// as base64 in chunks of 4096 characters: at most 22, so a buffer of
// kKittyMostBytes takes the frame whole (the demo's screens take 35 to 43
// KB).
void EncodeKitty(const uint8_t* pixels, const uint8_t* colourTable, CellGrid grid, const PngCompressor& compressor,
                 const FrameOutput& out);
const size_t kKittyMostBytes = 23 + (kKittyPngMostBytes + 3071) / 3072 * 4224;

// A PNG file's count bytes as the image (f=100, the terminal reads the
// file), in the same chunks with q=2. From home as above; at the cursor
// at its own size in pixels, kitty moving the cursor past it as it does
// past text, then to the start of the line below. At most 4224 bytes per
// 3072 of the file, and 36 more.
void EncodeKittyPng(const uint8_t* png, size_t count, CellGrid grid, TtyPlacement placement, const FrameOutput& out);
// Removes the kitty image; a fixed string.
extern const char kKittyDelete[];
