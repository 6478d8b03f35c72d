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

// A picture of width x height palette indices (each 1 to 2^30, at most 2^30
// pixels in all); row y starts at pixels + y * stride, stride >= width.
struct IndexedCanvas {
  const uint8_t* pixels;
  uint32_t width, height;
  size_t stride;
  // 256 entries of red, green, blue, 8 bits each.
  const uint8_t* rgb;
  // The index that stands for "no colour here", written as a fully
  // transparent palette entry; -1 for none.
  int transparent;
};

// The unfiltered rows at 8 bits a pixel, with their filter-type bytes: the
// most the scratch space of WritePng needs.
size_t PngScratchBytes(uint32_t width, uint32_t height);

// The largest file WritePng can make of a picture of this size.
size_t PngMostBytes(uint32_t width, uint32_t height);

// Writes the PNG file into out and returns its length; 0 when it does not
// fit in capacity (never with capacity >= PngMostBytes).
// scratch: PngScratchBytes bytes. It may be the picture's own buffer when
// the picture's rows are width + 1 bytes apart and start one byte into it
// (pixels == scratch + 1, stride == width + 1): the rows are then packed in
// place and the picture is lost.
size_t WritePng(const IndexedCanvas& picture, uint8_t* scratch, DeflateWorkspace* workspace, uint8_t* out,
                size_t capacity);

// A picture of width x height RGBA pixels, 4 bytes each (red, green, blue,
// alpha, as tfx_rgba), row y at pixels + y * stride; sizes as above.
struct RgbaCanvas {
  const uint8_t* pixels;
  uint32_t width, height;
  size_t stride;
};

// The filtered rows at 4 bytes a pixel with their filter-type bytes, and
// three rows more: the scratch space of WriteRgbaPng.
size_t RgbaPngScratchBytes(uint32_t width, uint32_t height);

// The largest file WriteRgbaPng can make of a picture of this size.
size_t RgbaPngMostBytes(uint32_t width, uint32_t height);

// Writes a truecolour PNG file, for pictures of more colours than a palette
// holds: colour type 2 (8-bit RGB) where every pixel is opaque, else 6
// (RGBA); each row filtered by whichever of PNG's five filters makes the
// smallest sum of its bytes taken as signed (libpng's own heuristic); one
// IDAT chunk, no others. scratch (RgbaPngScratchBytes) must not overlap the
// picture. Returns the file's length; 0 when it does not fit in capacity
// (never with capacity >= RgbaPngMostBytes).
size_t WriteRgbaPng(const RgbaCanvas& picture, uint8_t* scratch, DeflateWorkspace* workspace, uint8_t* out,
                    size_t capacity);
