// SPDX-License-Identifier: Zlib
#include "options.h"

#include <errno.h>
#include <getopt.h>
#include <stdio.h>
#include <stdlib.h>
#include <stdint.h>
#include <string.h>

#include "animation_file.h"
#include "failures.h"
#include "help.h"
#include "lists.h"

namespace {

// A whole number in min..max, or a bad usage naming the option.
uint32_t Number(const char* option, const char* text, uint32_t min, uint32_t max) {
  // The digit test on the first character refuses what strtoul would take: leading spaces, a plus
  // sign, or "-1", which it wraps round to a huge value. It refuses empty text too. errno is
  // cleared first because an overflow shows only there, and *end must be the terminator, so "12x"
  // is refused.
  char* end;
  errno = 0;
  unsigned long value = strtoul(text, &end, 10);
  if (*text < '0' || *text > '9' || *end != 0 || errno != 0 || value < min || value > max) {
    BadUsage("%s takes a whole number from %u to %u, not '%s'", option, min, max, text);
  }
  return static_cast<uint32_t>(value);
}

// A file's name, or a bad usage for an empty one (which open() would call
// missing, under no name at all).
const char* FileName(const char* option, const char* name) {
  if (name[0] == '\0') BadUsage("%s takes a file name, not an empty one", option);
  return name;
}

// One row of a table that Choice searches. Several names may share a value, which is how both
// spellings of a word are accepted.
struct Word {
  const char* name;
  int value;
};

const Word kAligns[] = {{"left", kAlignLeft}, {"centre", kAlignCentre}, {"center", kAlignCentre}, {"right", kAlignRight}};
// kEncodingDefault has no word here: it is 0, what o.encoding holds from the zeroed Options until
// -E is given.
const Word kEncodings[] = {{"png", kEncodePng},     {"term", kEncodeTerm},   {"ansi", kEncodeAnsi},
                           {"utf8", kEncodeUtf8},   {"sixel", kEncodeSixel}, {"kitty", kEncodeKitty},
                           {"gif", kEncodeGif},     {"apng", kEncodeApng}};
const Word kWaveBy[] = {{"column", 0}, {"glyph", 1}};
const Word kColourDepths[] = {
    {"truecolor", kAnsiTruecolour}, {"truecolour", kAnsiTruecolour}, {"256", kAnsi256}, {"16", kAnsi16}};

const char kColourForms[] = "a CSS colour name, #rgb, #rrggbb or r,g,b";

// A colour as an option takes it: a palette index 0-255 where indices is
// true, else (or otherwise) one of tfx_colour_parse's forms; a bad usage
// that says which value and what the option takes.
ColourValue Colour(const char* option, const char* text, bool indices) {
  // The index of -1 marks the value as rgba, so it must stay -1 unless a palette index is read.
  // With an index, rgba stays opaque black.
  ColourValue value = {-1, {0, 0, 0, 255}};
  const size_t length = strlen(text);
  const bool number = length > 0 && strspn(text, "0123456789") == length;
  // Text of digits alone is settled here and never tried as a colour, so "300" gets Number's
  // message about 0 to 255. "255,0,0" has commas, so it goes on to tfx_colour_parse.
  if (indices && number) {
    value.index = static_cast<int>(Number(option, text, 0, 255));
    return value;
  }
  if (tfx_colour_parse(text, length, &value.rgba)) return value;
  const char* forms = indices ? "a palette index 0-255, a CSS colour name, #rgb, #rrggbb or r,g,b" : kColourForms;
  // From here on the value is refused. Its shape picks the message: a leading # means a
  // hexadecimal form was meant, a comma means r,g,b, and anything else is reported as an unknown
  // colour.
  if (text[0] == '#') {
    BadUsage("%s: '%s' is no #rgb or #rrggbb (3 or 6 hexadecimal digits; 4 or 8 with alpha); it takes %s", option,
             text, forms);
  }
  if (strchr(text, ',')) BadUsage("%s: '%s' is no r,g,b (three whole numbers 0-255); it takes %s", option, text, forms);
  BadUsage("%s: no colour '%s'; it takes %s", option, text, forms);
}

// The value of the word text among words, or a bad usage that says what
// the option takes.
template <size_t count>
int Choice(const Word (&words)[count], const char* text, const char* takes) {
  // The table's length comes from the template, so a row added to a table is searched without
  // other changes. The match is exact, case included: "Left" is refused.
  for (const Word& word : words) {
    if (strcmp(text, word.name) == 0) return word.value;
  }
  BadUsage("%s, not '%s'", takes, text);
}

// --gradient's stops, two or more.
int Gradient(const char* text, tfx_rgba* stops) {
  size_t bad = 0, badLength = 0;
  // The result is the number of stops, or -1 for a piece that is no colour, with bad and badLength
  // marking its place in text, or -2 for more than TFX_MOST_STOPS.
  const int count = tfx_colour_list_parse(text, strlen(text), stops, TFX_MOST_STOPS, &bad, &badLength);
  if (count == -1) {
    BadUsage("--gradient: '%.*s' in '%s' is no colour; the stops are %s, separated by commas or spaces",
             int(badLength), text + bad, text, kColourForms);
  }
  if (count == -2) BadUsage("--gradient takes at most %d stops, not more ('%s')", TFX_MOST_STOPS, text);
  // One colour alone, or a list with none, parses without error but makes no gradient.
  if (count < 2) {
    BadUsage("--gradient takes two or more colours separated by commas or spaces (red,yellow), not '%s'", text);
  }
  return count;
}

// --outline COLOUR[:WIDTH].
void Outline(const char* text, tfx_rgba* colour, int* width) {
  // The colour ends at the last colon, or at the end of the text where there is none. "red:3"
  // gives a length of 3 and the width text "3"; "red" alone keeps the width of 1.
  const char* colon = strrchr(text, ':');
  const size_t length = colon ? size_t(colon - text) : strlen(text);
  if (!tfx_colour_parse(text, length, colour)) {
    BadUsage("--outline: no colour '%.*s'; it takes COLOUR[:WIDTH], COLOUR %s", int(length), text, kColourForms);
  }
  *width = 1;
  if (colon) {
    char* end;
    errno = 0;
    const long value = strtol(colon + 1, &end, 10);
    // A colon promises a width: in "red:" the character after it is the terminator, which fails
    // the digit test, so the text is refused and does not fall back to 1.
    if (colon[1] < '0' || colon[1] > '9' || *end != 0 || errno != 0 || value < 1 || value > TFX_MOST_OUTLINE) {
      BadUsage("--outline: the width is a whole number of pixels from 1 to %d, not '%s'", TFX_MOST_OUTLINE, colon + 1);
    }
    *width = static_cast<int>(value);
  }
}

const Word kGravities[] = {
    {"north-west", kNorthWest}, {"northwest", kNorthWest}, {"north", kNorth},        {"north-east", kNorthEast},
    {"northeast", kNorthEast},  {"west", kWest},           {"centre", kCentre},      {"center", kCentre},
    {"east", kEast},            {"south-west", kSouthWest}, {"southwest", kSouthWest}, {"south", kSouth},
    {"south-east", kSouthEast}, {"southeast", kSouthEast},
};

// --at X,Y or a gravity word.
void At(const char* text, Options* o) {
  o->atGiven = true;
  // An atX of -1 says that gravity holds the place. It is set before either form is read, so a
  // gravity word after an earlier --at X,Y replaces those numbers.
  o->atX = -1;
  // The first character decides the form. Negative coordinates such as "-5,3" therefore go to
  // Choice, which refuses them as no gravity word.
  if (text[0] < '0' || text[0] > '9') {
    o->gravity = static_cast<uint8_t>(Choice(kGravities, text,
                                             "--at takes X,Y (pixels from the backdrop's top-left) or north-west, "
                                             "north, north-east, west, centre, east, south-west, south, south-east"));
    return;
  }
  char* end;
  errno = 0;
  const long x = strtol(text, &end, 10);
  const char* second = end;
  if (*second == ',') ++second;
  // y is read only after a comma followed directly by a digit; otherwise it is -1, which the next
  // test refuses. For "10,20" end stops at the comma, second points at the 2, and the second
  // strtol leaves end at the terminator. "10" and "10,-5" both give -1.
  const long y = *end == ',' && *second >= '0' && *second <= '9' ? strtol(second, &end, 10) : -1;
  // One look at errno covers both numbers, since a successful strtol does not clear an overflow
  // left by the first. The INT32_MAX tests keep the casts below from cutting a value short.
  if (y < 0 || *end != 0 || errno != 0 || x > INT32_MAX || y > INT32_MAX) {
    BadUsage("--at takes X,Y, two whole numbers of pixels from the backdrop's top-left, or a gravity word, not '%s'",
             text);
  }
  o->atX = static_cast<int32_t>(x);
  o->atY = static_cast<int32_t>(y);
}

// --seconds: a number of seconds with up to three decimals, 0.001 to 3600.
uint32_t Milliseconds(const char* text) {
  uint32_t whole = 0, fraction = 0, digits = 0;
  // The bound on whole stops the loop before it can overflow. A digit left unread then fails the
  // *at test below, so an overlong number is refused.
  const char* at = text;
  while (*at >= '0' && *at <= '9' && whole < 100000) whole = whole * 10 + uint32_t(*at++ - '0');
  // Either side of the point may be empty: ".5" is 500 milliseconds and "5." is 5000. A lone "."
  // comes to 0 and is refused.
  if (*at == '.') {
    ++at;
    while (*at >= '0' && *at <= '9' && digits < 3) fraction = fraction * 10 + uint32_t(*at++ - '0'), ++digits;
  }
  while (digits++ < 3) fraction *= 10;
  // The fraction is padded to three digits by now, so it counts milliseconds. "1.5" reads fraction
  // 5 with one digit, is padded to 500 and gives 1500; "1.05" gives 1050. A fourth decimal is left
  // unread and refused, not rounded.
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
  // The %c is there to catch trailing text: "1-5" converts two items, "1-5x" three and "5" one, so
  // only exactly two will do. a and b are looked at only once both are set. The three comparisons
  // together hold both within 1 to 255.
  if (sscanf(text, "%u-%u%c", &a, &b, &end) != 2 || a < 1 || b > 255 || a > b) {
    BadUsage("--range takes FIRST-LAST, palette indices from 1 to 255 with FIRST no greater, not '%s'", text);
  }
  *first = static_cast<int>(a);
  *last = static_cast<int>(b);
}

}  // namespace

Options ParseOptions(int argc, char** argv) {
  // Zero stands for "not given" in many fields, such as fontSize, stopCount, outlineWidth, frames
  // and milliseconds. The fields set to -1 below are those where 0 is a value in its own right,
  // such as palette index 0 or frame 0.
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
  // The lists are only noted in the loop and shown after it, so a bad option later on the command
  // line is still reported.
  bool listStyles = false, listFonts = false;
  // The fills asked for: 1 -c, 2 --gradient, 4 --rainbow.
  unsigned fills = 0;
  // Codes for the options with no short letter. They start at 256, above any character, so they
  // cannot collide with the letters in the switch.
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
    kWaveBy,
    kGradient,
    kRainbow,
    kShadow,
    kOutline,
    kAt,
    kTile,
    kFontSize
  };
  static const option kLong[] = {
      {"style", required_argument, nullptr, 's'},
      {"font", required_argument, nullptr, 'f'},
      {"size", required_argument, nullptr, kFontSize},
      {"colour", required_argument, nullptr, 'c'},
      {"color", required_argument, nullptr, 'c'},
      {"palette", required_argument, nullptr, kPalette},
      {"background", required_argument, nullptr, kBackground},
      {"backdrop", required_argument, nullptr, kBackdrop},
      {"gradient", required_argument, nullptr, kGradient},
      {"rainbow", no_argument, nullptr, kRainbow},
      {"shadow", required_argument, nullptr, kShadow},
      {"outline", required_argument, nullptr, kOutline},
      {"at", required_argument, nullptr, kAt},
      {"tile", no_argument, nullptr, kTile},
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
  // Keeps getopt_long from printing messages of its own; the ':' and default cases report through
  // BadUsage.
  opterr = 0;
  int c;
  // The leading colon in the short options makes a missing value come back as ':' and not as '?',
  // so that it gets its own message. An option given twice takes its last value.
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
        // The word "list" is stored as the font's name too, but the run ends after the listing,
        // before o.font is used.
        o.font = FileName("-f", optarg);
        break;
      case kFontSize:
        o.fontSize = static_cast<int>(Number("--size", optarg, 1, 256));
        break;
      case 'c': {
        const ColourValue value = Colour("--colour", optarg, true);
        // 256 is one past the last palette index and means that the colour is in solid. "-c 12"
        // gives 12; "-c red" gives 256.
        o.colour = value.index >= 0 ? value.index : 256;
        o.solid = value.rgba;
        // A bit is set, not counted, so repeating the same option is no conflict.
        fills |= 1;
        break;
      }
      case kGradient:
        o.stopCount = Gradient(optarg, o.stops);
        fills |= 2;
        break;
      case kRainbow:
        o.rainbow = true;
        fills |= 4;
        break;
      case kShadow:
        o.shadow = Colour("--shadow", optarg, true);
        // The zeroed shadow reads as palette index 0, a valid colour, so only this flag tells that
        // one was asked for.
        o.shadowGiven = true;
        break;
      case kOutline:
        Outline(optarg, &o.outline, &o.outlineWidth);
        break;
      case kAt:
        At(optarg, &o);
        break;
      case kTile:
        o.tile = true;
        break;
      case kPalette:
        o.palette = FileName("--palette", optarg);
        break;
      case kBackground:
        o.backgroundColour = Colour("--background", optarg, true);
        // This is -1 both without --background and with a colour given as rgba; backgroundGiven
        // tells the two apart.
        o.background = o.backgroundColour.index;
        o.backgroundGiven = true;
        break;
      case kBackdrop:
        o.backdrop = FileName("--backdrop", optarg);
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
        o.scaleGiven = true;
        break;
      case kMargin:
        o.margin = Number("--margin", optarg, 0, 1u << 16);
        break;
      case 'E':
        o.encoding = static_cast<Encoding>(
            Choice(kEncodings, optarg, "-E takes png, term, ansi, utf8, sixel, kitty, gif or apng"));
        break;
      case kAnimate:
        if ((o.motion = FindMotion(optarg)) < 0) BadUsage("--animate takes cycle, typewriter, wave or rainbow, not '%s'", optarg);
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
        // The field is 64 bits wide, so every 32-bit frame number fits beside the -1 for none.
        o.frame = Number("--frame", optarg, 0, UINT32_MAX);
        break;
      case kRange:
        Range(optarg, &o.rangeFirst, &o.rangeLast);
        break;
      case kCursor:
        if (!*optarg) BadUsage("--cursor takes a character");
        // Kept as a pointer into argv, as the file names are, so argv must outlive the Options.
        o.cursor = optarg;
        break;
      case kAmplitude:
        o.amplitude = Number("--amplitude", optarg, 1, 4096);
        break;
      case kWavelength:
        o.wavelength = Number("--wavelength", optarg, 1, 65536);
        break;
      case kWaveBy:
        // The :: reaches the table of words; inside this function the enum's kWaveBy hides it.
        o.waveByGlyph = Choice(::kWaveBy, optarg, "--wave-by takes column or glyph") != 0;
        break;
      case kColours:
        o.colours = static_cast<AnsiColours>(Choice(kColourDepths, optarg, "--colors takes 16, 256 or truecolor"));
        o.coloursGiven = true;
        break;
      case 'o':
        o.output = FileName("-o", optarg);
        break;
      case 'h':
        PutHelp(stdout);
        // This ends the run, so control does not fall into the next case.
        FinishStandardOutput();
      case 'V':
        printf("%s %s\n", kProgram, TEXTFX_VERSION);
        FinishStandardOutput();
      case ':':
        BadUsage("option '%s' needs a value", argv[optind - 1]);
      default:
        // getopt_long gives a long option's own letter for a value it takes none of.
        if (optopt && strncmp(argv[optind - 1], "--", 2) == 0) {
          // For "--tile=3" strcspn stops at the equals sign, and the message names "--tile" alone.
          const char* name = argv[optind - 1];
          BadUsage("option '%.*s' takes no value", int(strcspn(name, "=")), name);
        }
        // optopt holds the letter of an unknown short option, and is 0 for an unknown long one,
        // which is named whole from argv.
        if (optopt) BadUsage("no option '-%c'", optopt);
        BadUsage("no option '%s'", argv[optind - 1]);
    }
  }
  // Checks between options wait until all are read, so their order on the command line does not
  // matter.
  if (o.backgroundGiven && o.backdrop) BadUsage("--background and --backdrop exclude each other");
  // Only a single bit or none passes: -c with --gradient makes 1 + 2 = 3 and is refused.
  if (fills != 1 && fills != 2 && fills != 4 && fills != 0) {
    BadUsage("-c COLOUR, --gradient and --rainbow exclude each other: the text takes one of them");
  }
  if ((o.atGiven || o.tile) && !o.backdrop) BadUsage("%s places the text on a backdrop: give --backdrop FILE", o.tile ? "--tile" : "--at");
  if (o.atGiven && o.tile) BadUsage("--at and --tile exclude each other: the text is placed, or the backdrop tiled");
  // Nonzero means given for both, because Number and Milliseconds each refuse 0 here.
  if (o.frames && o.milliseconds) BadUsage("--frames and --seconds exclude each other");
  // With both lists asked for, only the styles are shown, since FinishStandardOutput ends the run.
  if (listStyles) {
    ListStyles();
    FinishStandardOutput();
  }
  if (listFonts) {
    ListFonts();
    FinishStandardOutput();
  }
  return o;
}
