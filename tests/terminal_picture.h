// SPDX-License-Identifier: Zlib
#pragma once

// Reading terminal output back into pixels: the half-block and quadrant
// stream the terminal backend writes, or what tmux's capture-pane -e prints
// of it; and the encoders' output gathered whole.

#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "encoders/cells.h"
#include "encoders/kitty.h"
#include "encoders/sixel.h"

// What encode sends through a buffer of capacity bytes, the parts joined.
// The buffer is on the heap, so that a piece past its bound overruns it
// under ASan; parts, when given, counts the flushes.
std::string Encoded(const std::function<void(const FrameOutput&)>& encode, size_t capacity = kFramePieceBytes,
                    int* parts = nullptr);

const uint32_t kDefaultColour = 0xFF000000;  // SGR 39 / 49: the terminal's own

struct CellPicture {
  int columns = 0;  // the widest row
  int rows = 0;
  // columns x (2 * rows) pixels, 0xRRGGBB or kDefaultColour; cells a row
  // does not reach are kDefaultColour. A quadrant glyph's left half counts.
  std::vector<uint32_t> pixels;
  // The same at two pixels across a cell: (2 * columns) x (2 * rows).
  std::vector<uint32_t> quadrants;
  int splitCells = 0;  // cells whose left and right halves differ
  int redundantColourCodes = 0;  // SGR that set a colour already in force
  int unknownCharacters = 0;     // neither space nor a block element
};

// Rows end at LF (a CR before it is ignored); CSI sequences other than SGR
// and the string sequences are skipped.
CellPicture DecodeCells(const std::string& text);

// The colours of an indexed picture, 6-bit table components widened.
std::vector<uint32_t> ColoursOf(const std::vector<uint8_t>& pixels, const std::vector<uint8_t>& colourTable6);
