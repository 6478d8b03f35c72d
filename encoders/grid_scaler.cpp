// SPDX-License-Identifier: Zlib
#include "grid_scaler.h"

#include <string.h>

#include "dac.h"
#include "frame_output.h"

namespace {

const int kWidth = kMode13Width;
const int kHeight = kMode13Height;

// How a source axis of size source falls onto an output axis of size target
// (target <= source), in units where source pixel i covers
// [i*target, (i+1)*target) and output pixel o covers [o*source, (o+1)*source).
// A source pixel gives weight to one output pixel or to two neighbours
// (Span); an output pixel takes it from a run of source pixels, the inner
// ones whole (weight target), the two ends in part (Footprint).
struct Span {
  uint16_t first;        // output pixel that gets firstWeight
  uint16_t firstWeight;  // the rest, target - firstWeight, goes to first + 1
};

struct Footprint {
  uint16_t first, last;  // source pixels, inclusive
  uint16_t firstWeight, lastWeight;
};

void MakeSpans(int source, int target, Span* spans) {
  for (int i = 0; i < source; ++i) {
    int start = i * target;
    int first = start / source;
    int boundary = (first + 1) * source;
    int weight = boundary - start < target ? boundary - start : target;
    spans[i] = Span{static_cast<uint16_t>(first), static_cast<uint16_t>(weight)};
  }
}

void MakeFootprints(int source, int target, Footprint* footprints) {
  for (int o = 0; o < target; ++o) {
    int start = o * source, end = (o + 1) * source;
    int first = start / target, last = (end - 1) / target;
    int firstEnd = (first + 1) * target < end ? (first + 1) * target : end;
    footprints[o] = Footprint{static_cast<uint16_t>(first), static_cast<uint16_t>(last),
                              static_cast<uint16_t>(firstEnd - start),
                              static_cast<uint16_t>(end - last * target)};
  }
}

}  // namespace

CellGrid FitGrid(uint16_t terminalColumns, uint16_t terminalRows, uint16_t cellWidth, uint16_t cellHeight) {
  if (!cellWidth || !cellHeight) {
    cellWidth = 1;
    cellHeight = 2;
  }
  // columns * cellWidth : rows * cellHeight = 4 : 3, within at most one
  // cell for each half-cell pixel pair (320x100).
  const long maxColumns = terminalColumns < kWidth ? terminalColumns : kWidth;
  const long maxRows = terminalRows < kHeight / 2 ? terminalRows : kHeight / 2;
  long rows = maxRows;
  long columns = (rows * 4 * cellHeight * 2 + 3 * cellWidth) / (3 * cellWidth * 2);
  if (columns > maxColumns) {
    columns = maxColumns;
    rows = (columns * 3 * cellWidth * 2 + 4 * cellHeight) / (4 * cellHeight * 2);
    if (rows > maxRows) rows = maxRows;
  }
  if (rows < 1) rows = 1;
  if (columns < 1) columns = 1;
  return CellGrid{static_cast<uint16_t>(columns), static_cast<uint16_t>(rows)};
}

void ScaleToGrid(const uint8_t* pixels, const uint8_t* colourTable, CellGrid grid, uint32_t* rgb) {
  uint32_t colours[256];
  LoadDacColours(colourTable, colours);
  const int width = grid.columns;
  const int height = 2 * grid.rows;
  if (width == kWidth && height == kHeight) {
    for (int i = 0; i < kWidth * kHeight; ++i) rgb[i] = colours[pixels[i]];
    return;
  }
  Footprint across[kWidth];
  Span down[kHeight];
  MakeFootprints(kWidth, width, across);
  MakeSpans(kHeight, height, down);
  // Red, green and blue summed with weights that add up to 320 * 200 per
  // output pixel: at most 255 * 64000, well inside 32 bits. A source row
  // adds to at most two output rows, so two of them are open at a time.
  uint32_t row[kWidth * 3];
  uint32_t open[2][kWidth * 3];
  memset(open, 0, sizeof open);
  const uint32_t total = kWidth * kHeight;
  const uint32_t whole = static_cast<uint32_t>(width);
  int finished = 0;  // output rows written to rgb
  auto finish = [&](int outputRow) {
    uint32_t* sums = open[outputRow & 1];
    uint32_t* out = rgb + outputRow * width;
    for (int x = 0; x < width; ++x, sums += 3)
      out[x] = NearestDacLevel((sums[0] + total / 2) / total) << 16 |
               NearestDacLevel((sums[1] + total / 2) / total) << 8 | NearestDacLevel((sums[2] + total / 2) / total);
    memset(open[outputRow & 1], 0, sizeof open[0]);
  };
  for (int y = 0; y < kHeight; ++y) {
    while (finished < down[y].first) finish(finished++);
    const uint8_t* source = pixels + y * kWidth;
    for (int x = 0; x < width; ++x) {
      const Footprint& f = across[x];
      uint32_t c = colours[source[f.first]];
      uint32_t r = (c >> 16) * f.firstWeight, g = (c >> 8 & 0xFF) * f.firstWeight, b = (c & 0xFF) * f.firstWeight;
      if (f.last != f.first) {
        uint32_t innerR = 0, innerG = 0, innerB = 0;
        for (int i = f.first + 1; i < f.last; ++i) {
          c = colours[source[i]];
          innerR += c >> 16;
          innerG += c >> 8 & 0xFF;
          innerB += c & 0xFF;
        }
        c = colours[source[f.last]];
        r += innerR * whole + (c >> 16) * f.lastWeight;
        g += innerG * whole + (c >> 8 & 0xFF) * f.lastWeight;
        b += innerB * whole + (c & 0xFF) * f.lastWeight;
      }
      row[3 * x] = r;
      row[3 * x + 1] = g;
      row[3 * x + 2] = b;
    }
    int first = down[y].first;
    uint32_t w = down[y].firstWeight;
    uint32_t rest = static_cast<uint32_t>(height) - w;
    uint32_t* into = open[first & 1];
    for (int i = 0; i < width * 3; ++i) into[i] += row[i] * w;
    if (rest) {
      uint32_t* second = open[(first + 1) & 1];
      for (int i = 0; i < width * 3; ++i) second[i] += row[i] * rest;
    }
  }
  while (finished < height) finish(finished++);
}
