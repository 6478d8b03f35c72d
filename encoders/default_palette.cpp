// SPDX-License-Identifier: Zlib
#include "default_palette.h"

namespace {

// The 16 EGA colours the BIOS puts first.
const uint8_t kEgaColours[16][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
};

const uint8_t kGreys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};

// Nine blocks of a 24-step colour wheel: three intensities, each at high,
// medium and low saturation. Each row gives the five levels one component
// passes through between the block's low and high value.
const uint8_t kWheelLevels[9][5] = {
    {0, 16, 31, 47, 63},  {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
    {0, 7, 14, 21, 28},   {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
    {0, 4, 8, 12, 16},    {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16},
};

// Level index (0 low .. 4 high) of red, green, blue for each wheel step,
// from blue through magenta, red, yellow, green and cyan back to blue.
const uint8_t kWheelSteps[24][3] = {
    {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
    {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
    {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4},
};

}  // namespace

void LoadDefaultColourTable(uint8_t* rgb) {
  uint16_t entry = 0;
  for (const uint8_t* colour : kEgaColours) {
    for (int c = 0; c < 3; ++c) rgb[3 * entry + c] = colour[c];
    ++entry;
  }
  for (uint8_t grey : kGreys) {
    for (int c = 0; c < 3; ++c) rgb[3 * entry + c] = grey;
    ++entry;
  }
  for (const uint8_t* levels : kWheelLevels) {
    for (const uint8_t* step : kWheelSteps) {
      for (int c = 0; c < 3; ++c) rgb[3 * entry + c] = levels[step[c]];
      ++entry;
    }
  }
  while (entry < 256) {
    for (int c = 0; c < 3; ++c) rgb[3 * entry + c] = 0;
    ++entry;
  }
}
