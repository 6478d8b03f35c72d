// SPDX-License-Identifier: Zlib
#include "options.h"

#include <errno.h>
#include <getopt.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "animation_file.h"
#include "failures.h"
#include "help.h"
#include "lists.h"

namespace {

// A whole number in min..max, or a bad usage naming the option.
uint32_t Number(const char* option, const char* text, uint32_t min, uint32_t max) {
  char* end;
  errno = 0;
  unsigned long value = strtoul(text, &end, 10);
  if (*text < '0' || *text > '9' || *end != 0 || errno != 0 || value < min || value > max) {
    BadUsage("%s takes a whole number from %u to %u, not '%s'", option, min, max, text);
  }
  return static_cast<uint32_t>(value);
}

struct Word {
  const char* name;
  int value;
};

const Word kAligns[] = {{"left", kAlignLeft}, {"centre", kAlignCentre}, {"center", kAlignCentre}, {"right", kAlignRight}};
const Word kEncodings[] = {{"png", kEncodePng},     {"term", kEncodeTerm},   {"ansi", kEncodeAnsi},
                           {"utf8", kEncodeUtf8},   {"sixel", kEncodeSixel}, {"kitty", kEncodeKitty},
                           {"gif", kEncodeGif},     {"apng", kEncodeApng}};
const Word kWaveBy[] = {{"column", 0}, {"glyph", 1}};
const Word kColourDepths[] = {
    {"truecolor", kAnsiTruecolour}, {"truecolour", kAnsiTruecolour}, {"256", kAnsi256}, {"16", kAnsi16}};

// The value of the word text among words, or a bad usage that says what
// the option takes.
template <size_t count>
int Choice(const Word (&words)[count], const char* text, const char* takes) {
  for (const Word& word : words) {
    if (strcmp(text, word.name) == 0) return word.value;
  }
  BadUsage("%s, not '%s'", takes, text);
}

// --seconds: a number of seconds with up to three decimals, 0.001 to 3600.
uint32_t Milliseconds(const char* text) {
  uint32_t whole = 0, fraction = 0, digits = 0;
  const char* at = text;
  while (*at >= '0' && *at <= '9' && whole < 100000) whole = whole * 10 + uint32_t(*at++ - '0');
  if (*at == '.') {
    ++at;
    while (*at >= '0' && *at <= '9' && digits < 3) fraction = fraction * 10 + uint32_t(*at++ - '0'), ++digits;
  }
  while (digits++ < 3) fraction *= 10;
  uint64_t milliseconds = uint64_t{whole} * 1000 + fraction;
  if (at == text || *at != 0 || milliseconds == 0 || milliseconds > 3600000) {
    BadUsage("--seconds takes a number of seconds from 0.001 to 3600 (three decimals at most), not '%s'", text);
  }
  return static_cast<uint32_t>(milliseconds);
}

// --range FIRST-LAST: palette indices 1 to 255, the first no greater.
void Range(const char* text, int* first, int* last) {
  unsigned a, b;
  char end;
  if (sscanf(text, "%u-%u%c", &a, &b, &end) != 2 || a < 1 || b > 255 || a > b) {
    BadUsage("--range takes FIRST-LAST, palette indices from 1 to 255 with FIRST no greater, not '%s'", text);
  }
  *first = static_cast<int>(a);
  *last = static_cast<int>(b);
}

}  // namespace

Options ParseOptions(int argc, char** argv) {
  Options o = {};
  o.style = FindStyleName(kDefaultStyle);
  o.font = "vga";
  o.colour = -1;
  o.background = -1;
  o.align = -1;
  o.scale = 1;
  o.colours = kAnsiTruecolour;
  o.motion = -1;
  o.frame = -1;
  o.rangeFirst = o.rangeLast = -1;
  bool listStyles = false, listFonts = false;
  enum {
    kPalette = 256,
    kBackground,
    kBackdrop,
    kAlign,
    kScale,
    kMargin,
    kColours,
    kAnimate,
    kFps,
    kFrames,
    kSeconds,
    kOnce,
    kFrame,
    kRange,
    kCursor,
    kAmplitude,
    kWavelength,
    kWaveBy
  };
  static const option kLong[] = {
      {"style", required_argument, nullptr, 's'},
      {"font", required_argument, nullptr, 'f'},
      {"colour", required_argument, nullptr, 'c'},
      {"color", required_argument, nullptr, 'c'},
      {"palette", required_argument, nullptr, kPalette},
      {"background", required_argument, nullptr, kBackground},
      {"backdrop", required_argument, nullptr, kBackdrop},
      {"align", required_argument, nullptr, kAlign},
      {"width", required_argument, nullptr, 'w'},
      {"scale", required_argument, nullptr, kScale},
      {"margin", required_argument, nullptr, kMargin},
      {"encoding", required_argument, nullptr, 'E'},
      {"colors", required_argument, nullptr, kColours},
      {"colours", required_argument, nullptr, kColours},
      {"output", required_argument, nullptr, 'o'},
      {"animate", required_argument, nullptr, kAnimate},
      {"fps", required_argument, nullptr, kFps},
      {"frames", required_argument, nullptr, kFrames},
      {"seconds", required_argument, nullptr, kSeconds},
      {"once", no_argument, nullptr, kOnce},
      {"frame", required_argument, nullptr, kFrame},
      {"range", required_argument, nullptr, kRange},
      {"cursor", required_argument, nullptr, kCursor},
      {"amplitude", required_argument, nullptr, kAmplitude},
      {"wavelength", required_argument, nullptr, kWavelength},
      {"wave-by", required_argument, nullptr, kWaveBy},
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},
      {nullptr, 0, nullptr, 0},
  };
  opterr = 0;
  int c;
  while ((c = getopt_long(argc, argv, ":s:f:c:w:E:o:hV", kLong, nullptr)) != -1) {
    switch (c) {
      case 's':
        if (strcmp(optarg, "list") == 0) {
          listStyles = true;
        } else if (!(o.style = FindStyleName(optarg))) {
          BadUsage("no style '%s' (see -s list)", optarg);
        }
        break;
      case 'f':
        if (strcmp(optarg, "list") == 0) listFonts = true;
        o.font = optarg;
        break;
      case 'c':
        o.colour = static_cast<int>(Number("--colour", optarg, 0, 255));
        break;
      case kPalette:
        o.palette = optarg;
        break;
      case kBackground:
        o.background = static_cast<int>(Number("--background", optarg, 0, 255));
        break;
      case kBackdrop:
        o.backdrop = optarg;
        break;
      case kAlign:
        o.align = Choice(kAligns, optarg, "--align takes left, centre or right");
        break;
      case 'w':
        o.wrapWidth = Number("--width", optarg, 1, 1u << 24);
        o.wrapGiven = true;
        break;
      case kScale:
        o.scale = Number("--scale", optarg, 1, 64);
        break;
      case kMargin:
        o.margin = Number("--margin", optarg, 0, 1u << 16);
        break;
      case 'E':
        o.encoding = static_cast<Encoding>(
            Choice(kEncodings, optarg, "-E takes png, term, ansi, utf8, sixel, kitty, gif or apng"));
        break;
      case kAnimate:
        if ((o.motion = FindMotion(optarg)) < 0) BadUsage("--animate takes cycle, typewriter or wave, not '%s'", optarg);
        break;
      case kFps:
        o.fps = Number("--fps", optarg, 1, kMostFramesPerSecond);
        break;
      case kFrames:
        o.frames = Number("--frames", optarg, 1, 100000);
        break;
      case kSeconds:
        o.milliseconds = Milliseconds(optarg);
        break;
      case kOnce:
        o.once = true;
        break;
      case kFrame:
        o.frame = Number("--frame", optarg, 0, UINT32_MAX);
        break;
      case kRange:
        Range(optarg, &o.rangeFirst, &o.rangeLast);
        break;
      case kCursor:
        if (!*optarg) BadUsage("--cursor takes a character");
        o.cursor = optarg;
        break;
      case kAmplitude:
        o.amplitude = Number("--amplitude", optarg, 1, 4096);
        break;
      case kWavelength:
        o.wavelength = Number("--wavelength", optarg, 1, 65536);
        break;
      case kWaveBy:
        o.waveByGlyph = Choice(::kWaveBy, optarg, "--wave-by takes column or glyph") != 0;
        break;
      case kColours:
        o.colours = static_cast<AnsiColours>(Choice(kColourDepths, optarg, "--colors takes 16, 256 or truecolor"));
        o.coloursGiven = true;
        break;
      case 'o':
        o.output = optarg;
        break;
      case 'h':
        PutHelp(stdout);
        exit(0);
      case 'V':
        printf("%s %s\n", kProgram, TEXTFX_VERSION);
        exit(0);
      case ':':
        BadUsage("option '%s' needs a value", argv[optind - 1]);
      default:
        // getopt_long gives a long option's own letter for a value it takes none of.
        if (optopt && strncmp(argv[optind - 1], "--", 2) == 0) {
          const char* name = argv[optind - 1];
          BadUsage("option '%.*s' takes no value", int(strcspn(name, "=")), name);
        }
        if (optopt) BadUsage("no option '-%c'", optopt);
        BadUsage("no option '%s'", argv[optind - 1]);
    }
  }
  if (o.background >= 0 && o.backdrop) BadUsage("--background and --backdrop exclude each other");
  if (o.frames && o.milliseconds) BadUsage("--frames and --seconds exclude each other");
  if (listStyles) {
    ListStyles();
    exit(0);
  }
  if (listFonts) {
    ListFonts();
    exit(0);
  }
  return o;
}
