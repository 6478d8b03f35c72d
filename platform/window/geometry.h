// SPDX-License-Identifier: Zlib
#pragma once

// Where the 320x200 picture goes in a window. It is shown at 4:3, as a
// 320x240 area would be on a PC monitor: each picture row is 1.2 screen rows
// tall. All sizes are in output pixels.

#include "platform.h"

// The picture of mode 13h, in its own pixels.
const int kPictureWidth = kVideoWidth;
const int kPictureHeight = kVideoHeight;

struct Size {
  int width;
  int height;
};

struct Area {
  int x;
  int y;
  int width;
  int height;
};

// The first size of the window: the largest k x (320x240), k from 1 to 4,
// that fits within a screen of the given size; 320x240 when none fits.
Size InitialWindowSize(int screenWidth, int screenHeight);

// The largest 4:3 area centred in an output of the given size; the bands
// left over on two sides stay black. Empty for an empty output.
Area LetterboxArea(int outputWidth, int outputHeight);

// The integer factors by which the 320x200 picture is first enlarged with
// nearest-neighbour sampling, so that the linear filter that then scales it
// to area only blends across the edges of whole pixels: the smallest
// factors that reach the area's width and height, at least 1, and at most
// what keeps the enlarged picture within a texture of maxTextureWidth x
// maxTextureHeight (0: no limit).
Size PrescaleFactors(Area area, int maxTextureWidth, int maxTextureHeight);
