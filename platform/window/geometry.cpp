// SPDX-License-Identifier: Zlib
#include "geometry.h"

namespace {

const int kAspectWidth = 320;
const int kAspectHeight = 240;
const int kLargestWindowFactor = 4;

// Rounds wanted / unit up, then caps it: 1000 over 320 gives 4, but a limit of 1024 allows 3. The
// last line keeps the result at 1 even where the limit is below one unit.
int Factor(int wanted, int unit, int limit) {
  int factor = (wanted + unit - 1) / unit;
  if (limit > 0 && factor > limit / unit) factor = limit / unit;
  return factor < 1 ? 1 : factor;
}

}  // namespace

// On a 1024x768 screen factor 4 is too wide at 1280, so 3 gives 960x720.
Size InitialWindowSize(int screenWidth, int screenHeight) {
  int factor = kLargestWindowFactor;
  while (factor > 1 &&
         (kAspectWidth * factor > screenWidth || kAspectHeight * factor > screenHeight))
    --factor;
  return Size{kAspectWidth * factor, kAspectHeight * factor};
}

Area LetterboxArea(int outputWidth, int outputHeight) {
  if (outputWidth <= 0 || outputHeight <= 0) return Area{0, 0, 0, 0};
  int width = outputWidth;
  int height = outputHeight;
  // Cross-multiplying compares the two ratios without rounding. At 1920x1080 the output is the
  // wider, so width becomes 1440 and x 240.
  if (width * kAspectHeight > height * kAspectWidth)
    width = height * kAspectWidth / kAspectHeight;
  else
    height = width * kAspectHeight / kAspectWidth;
  return Area{(outputWidth - width) / 2, (outputHeight - height) / 2, width, height};
}

Size PrescaleFactors(Area area, int maxTextureWidth, int maxTextureHeight) {
  return Size{Factor(area.width, kPictureWidth, maxTextureWidth),
              Factor(area.height, kPictureHeight, maxTextureHeight)};
}
