// SPDX-License-Identifier: Zlib
#pragma once

// A picture as a sixel image, and the size of the demo's on a terminal.

#include <stdint.h>

#include "frame_output.h"

// The largest sixel picture EncodeSixel makes: five times the PC's 320x240.
const uint16_t kMaxSixelWidth = 1600;
const uint16_t kMaxSixelHeight = 1200;
// What xterm accepts unless told otherwise (its maxGraphicSize); larger
// images it drops whole.
const uint16_t kDefaultSixelLimit = 1000;

struct SixelSize {
  uint16_t width, height;
};

// The size of the sixel picture on a terminal of columns x rows cells, each
// cellWidth x cellHeight pixels (0 when not known), that takes images up to
// maxWidth x maxHeight (0 when not said: kDefaultSixelLimit). The picture
// has the PC screen's 4:3 shape, in whole multiples of 320x240 (each pixel
// k device pixels wide) where one fits, else in whole 4x3 steps; it stops a
// row short of the bottom, since an image reaching the bottom row scrolls
// the screen. With the cell size unknown it is 320x240.
SixelSize FitSixel(uint16_t columns, uint16_t rows, uint16_t cellWidth, uint16_t cellHeight, uint16_t maxWidth,
                   uint16_t maxHeight);

// The demo's frame from the top-left corner, scaled to width x height
// device pixels (nearest pixel; 1 to
// kMaxSixelWidth wide, 1 to kMaxSixelHeight high), each colour it shows as
// one colour register: entries of the table alike in the DAC's 6 bits share
// one, and the colours that most six-pixel bands show take the lowest
// numbers, the shortest to name. Its bound is a register line per colour a
// band, each as wide as the picture, 82 MB at the largest size, so no
// buffer is sure to take a frame whole (the demo's screens take 63 to 84 KB
// at 320x240, 240 to 308 KB at 1280x960).
void EncodeSixel(const uint8_t* pixels, const uint8_t* colourTable, uint16_t width, uint16_t height,
                 const FrameOutput& out);

// Any picture the same way, scaled to width x height device pixels (each at
// least 1; the picture's own size for one pixel per pixel) and placed as
// placement says. Its transparent pixels get no register and are not
// painted, so what is under them shows. A 6-bit table's percents are of
// 63, an 8-bit one's of 255. scratch: SixelScratchBytes(picture, width)
// bytes, 8-byte aligned, the caller's.
size_t SixelScratchBytes(const IndexedPicture& picture, uint32_t width);
void EncodeSixel(const IndexedPicture& picture, uint32_t width, uint32_t height, TtyPlacement placement, uint8_t* scratch,
                 const FrameOutput& out);
