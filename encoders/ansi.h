// SPDX-License-Identifier: Zlib
#pragma once

// A picture as text for a terminal: each character cell shows two pixels,
// one above the other, as the upper half block U+2580 in the top pixel's
// colour over the bottom one's, so that printing the text later (a motd, a
// script's banner) shows the picture at one cell per 1x2 pixels. A
// transparent pixel shows the terminal's own background: a cell with only
// its bottom pixel lit is U+2584 instead, one with neither a space, and
// the cells after a row's last lit one are left out. Each row ends with a
// reset (ESC [ 0 m) and a line feed; a picture of odd height gets a
// transparent row below. Only the colour changes a cell needs are sent.
// Allocates nothing.

#include <stddef.h>
#include <stdint.h>

#include "png_writer.h"
#include "xterm_colours.h"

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
size_t EncodeAnsi(const IndexedCanvas& picture, AnsiColours colours, char* out, size_t capacity);

// The same text handed to write in pieces of at most capacity bytes (at
// least 1), each made in buffer, so that a large picture's text takes no
// more memory than that. write returns false to stop. Returns false if a
// write did.
typedef bool AnsiWrite(void* context, const char* text, size_t length);
bool StreamAnsi(const IndexedCanvas& picture, AnsiColours colours, char* buffer, size_t capacity, AnsiWrite* write,
                void* context);
