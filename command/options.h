// SPDX-License-Identifier: Zlib
#pragma once

// textfx-render's options as given: read by ParseOptions, which ends the
// run for a bad one (BadUsage), for --help and --version, and once -s list
// or -f list is shown.

#include <stdint.h>

#include "compose.h"

enum Encoding {
  kEncodingDefault,
  kEncodePng,
  kEncodeTerm,
  kEncodeAnsi,
  kEncodeUtf8,
  kEncodeSixel,
  kEncodeKitty,
  kEncodeGif,
  kEncodeApng
};

// A colour as an option gives it: a palette index, or red, green, blue and
// alpha.
struct ColourValue {
  int index;  // 0-255, or -1 for rgba
  tfx_rgba rgba;
};

struct Options {
  const StyleName* style;
  const char* font;
  int fontSize;  // --size, pixels to the em; 0 where not given
  int colour;  // -1 for the style's own, or a colour given as such (solid)
  tfx_rgba solid;
  tfx_rgba stops[TFX_MOST_STOPS];
  int stopCount;  // a gradient's, 0 for none
  bool rainbow;
  bool shadowGiven;
  ColourValue shadow;
  tfx_rgba outline;
  int outlineWidth;  // 0 for none
  const char* palette;
  int background;
  bool backgroundGiven;
  ColourValue backgroundColour;
  const char* backdrop;
  bool tile;
  bool atGiven;
  uint8_t gravity;  // a Gravity, where atX is -1
  int32_t atX, atY;
  int align;  // -1 for the style's own
  uint32_t wrapWidth;
  bool wrapGiven;
  uint32_t scale;
  bool scaleGiven;  // else the terminal's drawings take ReadableScale
  uint32_t margin;
  Encoding encoding;
  AnsiColours colours;
  bool coloursGiven;  // else term's cells take what the terminal shows
  const char* output;
  // --animate and its settings; 0 for those not given.
  int motion;           // a tfx_motion, -1 for none
  uint32_t fps;
  uint32_t frames;
  uint32_t milliseconds;  // --seconds, for frames at fps
  bool once;
  int64_t frame;        // --frame, -1 for none
  int rangeFirst, rangeLast;  // --range, -1 for the style's ramp
  const char* cursor;
  uint32_t amplitude, wavelength;
  bool waveByGlyph;
};

// The options in argv; optind is left at the first of the text's words.
Options ParseOptions(int argc, char** argv);
