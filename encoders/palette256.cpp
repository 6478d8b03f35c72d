// SPDX-License-Identifier: Zlib
#include "palette256.h"

namespace {

// Linear light, 0 to 65535, of each 6-bit DAC level widened to 8 bits
// ((v << 2) | (v >> 4)), by the sRGB transfer function (IEC 61966-2-1).
const uint16_t kDacLinear[64] = {
    0,     80,    159,   241,   340,   458,   599,   761,   947,   1156,  1391,  1651,  1937,  2250,  2592,  2961,
    3464,  3900,  4366,  4864,  5392,  5953,  6547,  7174,  7834,  8528,  9258,  10022, 10822, 11658, 12530, 13440,
    14629, 15623, 16656, 17727, 18837, 19987, 21177, 22407, 23678, 24990, 26344, 27739, 29176, 30656, 32179, 33745,
    35764, 37429, 39138, 40891, 42690, 44534, 46423, 48359, 50341, 52369, 54445, 56567, 58737, 60955, 63221, 65535,
};
// The cube's levels 0, 95, 135, 175, 215, 255 and the greys 8, 18 ... 238,
// in linear light.
const uint16_t kCubeLinear[6] = {0, 7500, 15878, 28094, 44534, 65535};
const uint16_t kGreyLinear[24] = {159,   396,   761,   1270,  1937,  2773,  3788,  4993,  6395,  8004,  9828,  11873,
                                  14146, 16656, 19407, 22407, 25662, 29176, 32957, 37008, 41337, 45947, 50844, 56032};

uint64_t Square(int64_t d) { return static_cast<uint64_t>(d * d); }

}  // namespace

uint8_t NearestOf256(uint32_t rgb) {
  int64_t linear[3];
  for (int k = 0; k < 3; ++k) linear[k] = kDacLinear[(rgb >> (16 - 8 * k) & 0xFF) >> 2];
  // The cube: the distance is a sum over the components, so each takes its
  // nearest level.
  int cube[3];
  uint64_t cubeDistance = 0;
  for (int k = 0; k < 3; ++k) {
    cube[k] = 0;
    for (int level = 1; level < 6; ++level)
      if (Square(linear[k] - kCubeLinear[level]) < Square(linear[k] - kCubeLinear[cube[k]])) cube[k] = level;
    cubeDistance += Square(linear[k] - kCubeLinear[cube[k]]);
  }
  int grey = 0;
  uint64_t greyDistance = ~uint64_t{0};
  for (int g = 0; g < 24; ++g) {
    uint64_t distance = 0;
    for (int k = 0; k < 3; ++k) distance += Square(linear[k] - kGreyLinear[g]);
    if (distance < greyDistance) {
      greyDistance = distance;
      grey = g;
    }
  }
  if (greyDistance < cubeDistance) return static_cast<uint8_t>(232 + grey);
  return static_cast<uint8_t>(16 + 36 * cube[0] + 6 * cube[1] + cube[2]);
}
