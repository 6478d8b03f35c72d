// SPDX-License-Identifier: Zlib
#pragma once

// textfx-render's options as given: read by ParseOptions, which ends the
// run for a bad one (BadUsage), for --help and --version, and once -s list
// or -f list is shown.

#include <stdint.h>

#include "compose.h"

enum Encoding { kEncodingDefault, kEncodePng, kEncodeTerm, kEncodeAnsi, kEncodeUtf8, kEncodeSixel, kEncodeKitty };

struct Options {
  const StyleName* style;
  const char* font;
  int fontSize;  // --size, pixels to the em; 0 where not given
  int colour;  // -1 for the style's own
  const char* palette;
  int background;
  const char* backdrop;
  int align;  // -1 for the style's own
  uint32_t wrapWidth;
  bool wrapGiven;
  uint32_t scale;
  uint32_t margin;
  Encoding encoding;
  AnsiColours colours;
  bool coloursGiven;  // else term's cells take what the terminal shows
  const char* output;
};

// The options in argv; optind is left at the first of the text's words.
Options ParseOptions(int argc, char** argv);
