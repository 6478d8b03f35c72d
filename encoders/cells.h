// SPDX-License-Identifier: Zlib
#pragma once

// The demo's 320x200 frame as truecolour character cells, scaled to a grid
// in half blocks, or quadrants on narrow grids; only the colour changes
// each cell needs. Any other picture at its own size is ansi.h's.
// What every terminal with 24-bit colour shows; CellStyle gives what the
// others can.

#include <stddef.h>
#include <stdint.h>

#include "frame_output.h"
#include "grid_scaler.h"

// Cells on grid: a grid of more than kMaxQuadrantColumns columns gets half
// blocks, one pixel per half cell, each cell U+2580 or U+2584 (or a space or
// U+2588 where both halves match). A narrower grid gets twice the detail
// across: each cell shows 2x2 pixels as one of the quadrant glyphs
// U+2596-U+259F, the half blocks U+2580, U+2584, U+258C, U+2590, U+2588 or a
// space, in the two colours that split its four pixels best. Rows end with
// CR LF except the last; the attributes are reset at the end. A buffer of
// CellsMostBytes(grid) takes the frame whole (1.28 MB at 320x100, 74 KB
// at 77x24, though the demo's screens take 396 and 51 KB).
const uint16_t kMaxQuadrantColumns = 160;

// For terminals that lack something the default needs.
struct CellStyle {
  // 256-colour codes (xterm_colours.h) instead of 24-bit ones.
  bool colours256;
  // Spaces in background colours only, one pixel a cell (two above each
  // other averaged): no UTF-8 and no block glyphs needed, for a locale
  // whose character set is not UTF-8 and for the Linux console.
  bool spaces;
};

void EncodeCells(const uint8_t* pixels, const uint8_t* colourTable, CellGrid grid, const FrameOutput& out,
                 CellStyle style = {});
// Half blocks for a picture already at the grid's size (at most 320x100
// cells): columns x (2 * rows) pixels of 0xRRGGBB, as ScaleToGrid makes
// them.
void EncodeHalfBlockPixels(const uint32_t* rgb, CellGrid grid, const FrameOutput& out, bool colours256 = false);
// Quadrants for a picture of (2 * columns) x (2 * rows) pixels, at most
// 160x100 cells.
void EncodeQuadrantPixels(const uint32_t* rgb, CellGrid grid, const FrameOutput& out, bool colours256 = false);
// Spaces for a picture of columns x rows pixels, one a cell.
void EncodeSpacePixels(const uint32_t* rgb, CellGrid grid, const FrameOutput& out, bool colours256 = false);
// The update's start and end, and each row's bound.
constexpr size_t CellsMostBytes(CellGrid grid) { return 23 + size_t{grid.rows} * (size_t{grid.columns} * 40 + 2); }
