// SPDX-License-Identifier: Zlib
#pragma once

// Indexed PNG files from a picture of palette indices: a palette of only
// the colours the picture uses, each once, in the order of their first
// indices (the transparent one first, so its tRNS chunk is one byte),
// packed at the smallest bit depth that holds them (1, 2, 4 or 8), every row unfiltered
// (the filters predict sample values, which mean nothing for indices), and
// one IDAT chunk from our own deflate encoder, so that the same picture
// gives the same bytes on every machine and in WebAssembly. No other
// chunks. Allocates nothing.

#include <stddef.h>
#include <stdint.h>

#include "deflate.h"
#include "picture.h"


// The unfiltered rows at 8 bits a pixel, with their filter-type bytes: the
// most the scratch space of WritePng needs.
size_t PngScratchBytes(uint32_t width, uint32_t height);

// The largest file WritePng can make of a picture of this size.
size_t PngMostBytes(uint32_t width, uint32_t height);

// Writes the PNG file of a picture (each side 1 to 2^30, at most 2^30
// pixels in all) into out and returns its length; 0 when it does not
// fit in capacity (never with capacity >= PngMostBytes).
// scratch: PngScratchBytes bytes. It may be the picture's own buffer when
// the picture's rows are width + 1 bytes apart and start one byte into it
// (pixels == scratch + 1, stride == width + 1): the rows are then packed in
// place and the picture is lost.
size_t WritePng(const IndexedPicture& picture, uint8_t* scratch, DeflateWorkspace* workspace, uint8_t* out,
                size_t capacity);
