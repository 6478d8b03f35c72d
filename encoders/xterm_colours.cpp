// SPDX-License-Identifier: Zlib
#include "xterm_colours.h"

namespace {

// xterm's default colours 0-15.
const uint32_t kXterm16[16] = {0x000000, 0xCD0000, 0x00CD00, 0xCDCD00, 0x0000EE, 0xCD00CD, 0x00CDCD, 0xE5E5E5,
                               0x7F7F7F, 0xFF0000, 0x00FF00, 0xFFFF00, 0x5C5CFF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
const uint8_t kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

int Component(uint32_t rgb, int k) { return static_cast<int>(rgb >> (16 - 8 * k) & 0xFF); }

uint32_t Distance(uint32_t a, uint32_t b) {
  uint32_t sum = 0;
  for (int k = 0; k < 3; ++k) {
    int d = Component(a, k) - Component(b, k);
    sum += static_cast<uint32_t>(d * d);
  }
  return sum;
}

// The cube level nearest an 8-bit component, the lower where two are as
// near (the halfway points 47.5, 115, 155, 195, 235): the distance is a
// sum over the components, so the nearest of the cube is each component's
// nearest level.
int CubeLevel(int c) { return c < 48 ? 0 : 1 + (c - 76) / 40; }

uint32_t Grey(int g) {
  uint32_t level = static_cast<uint32_t>(8 + 10 * g);
  return level << 16 | level << 8 | level;
}

}  // namespace

uint32_t Xterm256Colour(uint8_t n) {
  if (n < 16) return kXterm16[n];
  if (n >= 232) return Grey(n - 232);
  unsigned i = n - 16u;
  return uint32_t{kCubeLevels[i / 36]} << 16 | uint32_t{kCubeLevels[i / 6 % 6]} << 8 | kCubeLevels[i % 6];
}

uint8_t NearestXterm256(uint32_t rgb) {
  const int cube = 16 + 36 * CubeLevel(Component(rgb, 0)) + 6 * CubeLevel(Component(rgb, 1)) + CubeLevel(Component(rgb, 2));
  const uint32_t cubeDistance = Distance(rgb, Xterm256Colour(static_cast<uint8_t>(cube)));
  // Of the greys, the distance grows with the grey's distance from the
  // components' mean: the nearest is one of the two around it.
  const int sum = Component(rgb, 0) + Component(rgb, 1) + Component(rgb, 2);
  int low = (sum - 24) / 30;
  if (low < 0) low = 0;
  if (low > 23) low = 23;
  int grey = low;
  uint32_t greyDistance = Distance(rgb, Grey(low));
  if (low < 23 && Distance(rgb, Grey(low + 1)) < greyDistance) {
    grey = low + 1;
    greyDistance = Distance(rgb, Grey(low + 1));
  }
  return static_cast<uint8_t>(greyDistance < cubeDistance ? 232 + grey : cube);
}

uint8_t NearestXterm16(uint32_t rgb) {
  uint8_t best = 0;
  uint32_t bestDistance = Distance(rgb, kXterm16[0]);
  for (uint8_t n = 1; n < 16; ++n) {
    uint32_t d = Distance(rgb, kXterm16[n]);
    if (d < bestDistance) {
      bestDistance = d;
      best = n;
    }
  }
  return best;
}
