// SPDX-License-Identifier: Zlib
#pragma once

// A picture as text for a terminal, so that printing the text later (a
// motd, a script's banner) shows the picture at one cell per 1x2 pixels:
// the cells of cells.h as text (kAsText), half blocks in the two pixels'
// colours, the terminal's own background where a pixel is transparent, the
// cells after a row's last lit one left out, each row ending with a reset
// (ESC [ 0 m) and a line feed; a picture of odd height gets a transparent
// row below. Allocates nothing.

#include <stddef.h>
#include <stdint.h>

#include "byte_sink.h"
#include "picture.h"

enum AnsiColours : uint8_t {
  kAnsiTruecolour,  // SGR 38;2;r;g;b and 48;2;r;g;b: the palette's colours exactly
  kAnsi256,         // SGR 38;5;n, NearestXterm256's number
  kAnsi16,          // SGR 30-37, 90-97 (and 40-47, 100-107), NearestXterm16's number
  kAnsiNone,        // no SGR at all: U+2588, U+2580, U+2584 or a space for lit and unlit
};

// The most bytes EncodeAnsi writes for a picture of width x height pixels.
size_t AnsiMostBytes(uint32_t width, uint32_t height);

// The picture (its transparent index, or -1) as text into out. Returns the
// text's length, or 0 when it does not fit in capacity (never with capacity
// >= AnsiMostBytes). With kAnsiNone a pixel counts as lit unless it is the
// transparent index.
size_t EncodeAnsi(const IndexedPicture& picture, AnsiColours colours, char* out, size_t capacity);

// The same text handed to write as it is made, in pieces of at most
// kFramePieceBytes (frame_output.h), so that a large picture's text takes
// no more memory than that.
void StreamAnsi(const IndexedPicture& picture, AnsiColours colours, ByteSink write, void* context);
