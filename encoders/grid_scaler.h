// SPDX-License-Identifier: Zlib
#pragma once

// The picture's place on a terminal in character cells, and the 320x200
// picture scaled to it as truecolour pixels, for the cell encoders
// (cells.h) and for the size kitty scales its image to.

#include <stdint.h>

#include "dac.h"

// The picture's place on the terminal, in character cells from the top-left
// corner.
struct CellGrid {
  uint16_t columns;
  uint16_t rows;
};

// The largest grid that fits the terminal and shows the picture in the PC
// screen's 4:3 shape on cells of cellWidth x cellHeight pixels (cells
// twice as tall as wide where either is 0, unknown): 267x100 at most, so
// that no cell has more than two pixels of the picture above each other;
// 64x24 on 80x24 cells of 1:2, at least 1x1.
CellGrid FitGrid(uint16_t terminalColumns, uint16_t terminalRows, uint16_t cellWidth, uint16_t cellHeight);

// The colours of the grid's pixels, columns wide and 2 * rows high, row-major,
// as 0xRRGGBB with the 6-bit components widened to 8 bits. The grid is at
// most 320x100; a smaller one gets the area average of the pixels each of
// its pixels covers, each component rounded to the nearest DAC level (one
// of the 64 a 6-bit component widens to).
// pixels: 64000 indices; colourTable: 768 bytes, the DAC's low 6 bits used.
void ScaleToGrid(const uint8_t* pixels, const uint8_t* colourTable, CellGrid grid, uint32_t* rgb);

// The nearest of the 64 levels the DAC shows to an 8-bit component (0 to
// 255), as 8 bits: an averaged pixel gets no colour the PC could not have
// shown, and neighbours that differ by less than a level send one colour
// code instead of two.
inline uint32_t NearestDacLevel(uint32_t component) {
  return WidenDacComponent(static_cast<uint8_t>((component * 63 + 127) / 255));
}
