// SPDX-License-Identifier: Zlib
#pragma once

// Any picture at its own size as character cells, the one encoder of them:
// each cell shows two pixels, one above the other, as the upper half block
// U+2580 in the top pixel's colour over the bottom one's. A transparent
// pixel shows the terminal's own background: a cell with only its bottom
// pixel lit is U+2584 instead, one with neither a space, and the cells
// after a row's last lit one are left out. A picture of odd height gets a
// transparent row below. Only the colour changes a cell needs are sent.
// As text, so that printing it later (a motd, a script's banner) shows the
// picture, each row ends with a reset (ESC [ 0 m) and a line feed; drawn
// at the cursor, with a reset and CR LF. Allocates nothing.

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
// kAnsiPieceBytes, so that a large picture's text takes no more memory.
const size_t kAnsiPieceBytes = 4096;
void StreamAnsi(const IndexedPicture& picture, AnsiColours colours, ByteSink write, void* context);

// The picture drawn at the cursor, which ends at the start of the line
// below it: a reset first, each row ending with a reset and CR LF, in
// pieces as StreamAnsi's. colours is not kAnsiNone. With spaces, one space
// a cell in the background colour of its two pixels' mean (at the DAC's
// levels), for terminals without the block glyphs or UTF-8.
void DrawAnsi(const IndexedPicture& picture, AnsiColours colours, bool spaces, ByteSink write, void* context);
