// SPDX-License-Identifier: Zlib
// Colours as people write them, the rainbow and gradients, and the built-in
// palettes: the one place the command, the playground and the animations
// take them from.
#include <string.h>

#pragma GCC visibility push(default)
#include "textfx/textfx.h"
#pragma GCC visibility pop

#include "builtin_fonts.h"
#include "encoders/dac.h"
#include "encoders/default_palette.h"

namespace {

// Turns text into RGBA colours, works out hue and gradient colours in integer arithmetic, and
// fills 768-byte palettes. The single-colour and list parsers call each other: the single parser
// hands text that starts with a digit to the list parser, which reads number triples itself and
// hands every other item back. That split is what keeps the recursion from going round. Hue and
// gradient both reduce a position to a segment and a remainder, then blend within the segment
// through Mix. No data defined here changes between calls.
struct NamedColour {
  const char* name;
  uint32_t rgb;  // 0xRRGGBB
};

// CSS's named colours, sorted for the binary search.
const NamedColour kNamedColours[] = {
    {"aliceblue", 0xf0f8ff},
    {"antiquewhite", 0xfaebd7},
    {"aqua", 0x00ffff},
    {"aquamarine", 0x7fffd4},
    {"azure", 0xf0ffff},
    {"beige", 0xf5f5dc},
    {"bisque", 0xffe4c4},
    {"black", 0x000000},
    {"blanchedalmond", 0xffebcd},
    {"blue", 0x0000ff},
    {"blueviolet", 0x8a2be2},
    {"brown", 0xa52a2a},
    {"burlywood", 0xdeb887},
    {"cadetblue", 0x5f9ea0},
    {"chartreuse", 0x7fff00},
    {"chocolate", 0xd2691e},
    {"coral", 0xff7f50},
    {"cornflowerblue", 0x6495ed},
    {"cornsilk", 0xfff8dc},
    {"crimson", 0xdc143c},
    {"cyan", 0x00ffff},
    {"darkblue", 0x00008b},
    {"darkcyan", 0x008b8b},
    {"darkgoldenrod", 0xb8860b},
    {"darkgray", 0xa9a9a9},
    {"darkgreen", 0x006400},
    {"darkgrey", 0xa9a9a9},
    {"darkkhaki", 0xbdb76b},
    {"darkmagenta", 0x8b008b},
    {"darkolivegreen", 0x556b2f},
    {"darkorange", 0xff8c00},
    {"darkorchid", 0x9932cc},
    {"darkred", 0x8b0000},
    {"darksalmon", 0xe9967a},
    {"darkseagreen", 0x8fbc8f},
    {"darkslateblue", 0x483d8b},
    {"darkslategray", 0x2f4f4f},
    {"darkslategrey", 0x2f4f4f},
    {"darkturquoise", 0x00ced1},
    {"darkviolet", 0x9400d3},
    {"deeppink", 0xff1493},
    {"deepskyblue", 0x00bfff},
    {"dimgray", 0x696969},
    {"dimgrey", 0x696969},
    {"dodgerblue", 0x1e90ff},
    {"firebrick", 0xb22222},
    {"floralwhite", 0xfffaf0},
    {"forestgreen", 0x228b22},
    {"fuchsia", 0xff00ff},
    {"gainsboro", 0xdcdcdc},
    {"ghostwhite", 0xf8f8ff},
    {"gold", 0xffd700},
    {"goldenrod", 0xdaa520},
    {"gray", 0x808080},
    {"green", 0x008000},
    {"greenyellow", 0xadff2f},
    {"grey", 0x808080},
    {"honeydew", 0xf0fff0},
    {"hotpink", 0xff69b4},
    {"indianred", 0xcd5c5c},
    {"indigo", 0x4b0082},
    {"ivory", 0xfffff0},
    {"khaki", 0xf0e68c},
    {"lavender", 0xe6e6fa},
    {"lavenderblush", 0xfff0f5},
    {"lawngreen", 0x7cfc00},
    {"lemonchiffon", 0xfffacd},
    {"lightblue", 0xadd8e6},
    {"lightcoral", 0xf08080},
    {"lightcyan", 0xe0ffff},
    {"lightgoldenrodyellow", 0xfafad2},
    {"lightgray", 0xd3d3d3},
    {"lightgreen", 0x90ee90},
    {"lightgrey", 0xd3d3d3},
    {"lightpink", 0xffb6c1},
    {"lightsalmon", 0xffa07a},
    {"lightseagreen", 0x20b2aa},
    {"lightskyblue", 0x87cefa},
    {"lightslategray", 0x778899},
    {"lightslategrey", 0x778899},
    {"lightsteelblue", 0xb0c4de},
    {"lightyellow", 0xffffe0},
    {"lime", 0x00ff00},
    {"limegreen", 0x32cd32},
    {"linen", 0xfaf0e6},
    {"magenta", 0xff00ff},
    {"maroon", 0x800000},
    {"mediumaquamarine", 0x66cdaa},
    {"mediumblue", 0x0000cd},
    {"mediumorchid", 0xba55d3},
    {"mediumpurple", 0x9370db},
    {"mediumseagreen", 0x3cb371},
    {"mediumslateblue", 0x7b68ee},
    {"mediumspringgreen", 0x00fa9a},
    {"mediumturquoise", 0x48d1cc},
    {"mediumvioletred", 0xc71585},
    {"midnightblue", 0x191970},
    {"mintcream", 0xf5fffa},
    {"mistyrose", 0xffe4e1},
    {"moccasin", 0xffe4b5},
    {"navajowhite", 0xffdead},
    {"navy", 0x000080},
    {"oldlace", 0xfdf5e6},
    {"olive", 0x808000},
    {"olivedrab", 0x6b8e23},
    {"orange", 0xffa500},
    {"orangered", 0xff4500},
    {"orchid", 0xda70d6},
    {"palegoldenrod", 0xeee8aa},
    {"palegreen", 0x98fb98},
    {"paleturquoise", 0xafeeee},
    {"palevioletred", 0xdb7093},
    {"papayawhip", 0xffefd5},
    {"peachpuff", 0xffdab9},
    {"peru", 0xcd853f},
    {"pink", 0xffc0cb},
    {"plum", 0xdda0dd},
    {"powderblue", 0xb0e0e6},
    {"purple", 0x800080},
    {"rebeccapurple", 0x663399},
    {"red", 0xff0000},
    {"rosybrown", 0xbc8f8f},
    {"royalblue", 0x4169e1},
    {"saddlebrown", 0x8b4513},
    {"salmon", 0xfa8072},
    {"sandybrown", 0xf4a460},
    {"seagreen", 0x2e8b57},
    {"seashell", 0xfff5ee},
    {"sienna", 0xa0522d},
    {"silver", 0xc0c0c0},
    {"skyblue", 0x87ceeb},
    {"slateblue", 0x6a5acd},
    {"slategray", 0x708090},
    {"slategrey", 0x708090},
    {"snow", 0xfffafa},
    {"springgreen", 0x00ff7f},
    {"steelblue", 0x4682b4},
    {"tan", 0xd2b48c},
    {"teal", 0x008080},
    {"thistle", 0xd8bfd8},
    {"tomato", 0xff6347},
    {"turquoise", 0x40e0d0},
    {"violet", 0xee82ee},
    {"wheat", 0xf5deb3},
    {"white", 0xffffff},
    {"whitesmoke", 0xf5f5f5},
    {"yellow", 0xffff00},
    {"yellowgreen", 0x9acd32},
};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// strcmp of a name against length bytes of text, the text taken in lower case.
int CompareName(const char* name, const char* text, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    const char c = Lower(text[i]);
    // A name that runs out first sorts before the text, so "gold" against the text "goldenrod"
    // gives -1. Bytes compare as unsigned, which puts non-ASCII text after the table's ASCII names
    // whatever the sign of char.
    if (name[i] != c) return name[i] == 0 ? -1 : static_cast<unsigned char>(name[i]) - static_cast<unsigned char>(c);
  }
  // All of the text matched; a name with characters left is the greater one, so a mere prefix such
  // as "gol" finds nothing.
  return name[length] == 0 ? 0 : 1;
}

// Writes *colour only when a name matches. The search relies on kNamedColours staying in byte
// order under CompareName: an entry out of place can be missed, and so can its neighbours.
bool FindName(const char* text, size_t length, tfx_rgba* colour) {
  // Kept out of the table because the table's entries have no alpha and all come out opaque.
  if (CompareName("transparent", text, length) == 0) {
    *colour = tfx_rgba{0, 0, 0, 0};
    return true;
  }
  size_t low = 0, high = sizeof kNamedColours / sizeof kNamedColours[0];
  // The match, if there is one, lies in [low, high). high is exclusive, so it moves to middle
  // while low moves past it; the range shrinks each round and an unknown name ends with the two
  // equal.
  while (low < high) {
    const size_t middle = (low + high) / 2;
    const int order = CompareName(kNamedColours[middle].name, text, length);
    if (order == 0) {
      const uint32_t rgb = kNamedColours[middle].rgb;
      *colour = tfx_rgba{static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb),
                         255};
      return true;
    }
    if (order < 0)
      low = middle + 1;
    else
      high = middle;
  }
  return false;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = Lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// "#rgb", "#rgba", "#rrggbb", "#rrggbbaa".
bool ReadHex(const char* text, size_t length, tfx_rgba* colour) {
  if (length < 1 || text[0] != '#') return false;
  const size_t digits = length - 1;
  // Settled before the digits are read: at most 8 get through, which is what values[] holds.
  if (digits != 3 && digits != 4 && digits != 6 && digits != 8) return false;
  int values[8];
  for (size_t i = 0; i < digits; ++i) {
    values[i] = HexDigit(text[1 + i]);
    if (values[i] < 0) return false;
  }
  // Alpha starts at 255, and the three-component forms leave it so.
  uint8_t parts[4] = {0, 0, 0, 255};
  const size_t count = digits == 3 || digits == 6 ? 3 : 4;
  const bool doubled = digits == 3 || digits == 4;
  for (size_t i = 0; i < count; ++i) {
    // A single digit stands for itself written twice, and d * 17 equals d * 16 + d. "#f80" gives
    // 255, 136, 0, the same as "#ff8800".
    parts[i] = static_cast<uint8_t>(doubled ? values[i] * 17 : values[2 * i] * 16 + values[2 * i + 1]);
  }
  *colour = tfx_rgba{parts[0], parts[1], parts[2], parts[3]};
  return true;
}

// Line breaks do not count as space, so they are neither trimmed nor taken as separators: "red"
// followed by a newline is refused.
bool IsSpace(char c) { return c == ' ' || c == '\t'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsSeparator(char c) { return c == ',' || IsSpace(c); }

// A list's number, 0-255, ended by a separator or the end; *at moves past it.
bool ReadNumber(const char* text, size_t length, size_t* at, uint8_t* value) {
  size_t i = *at;
  unsigned number = 0;
  while (i < length && IsDigit(text[i]) && number <= 255) number = number * 10 + static_cast<unsigned>(text[i++] - '0');
  // Refuses a missing number, one above 255, and one that runs into other characters, such as
  // "12px". The loop above stops as soon as the value passes 255 ("2560" stops at 256), so a long
  // run of digits cannot overflow. *at and *value stay as they were on failure.
  if (i == *at || number > 255 || (i < length && !IsSeparator(text[i]))) return false;
  *at = i;
  *value = static_cast<uint8_t>(number);
  return true;
}

// Mixes a and b, fraction / whole of the way to b, rounding to nearest.
uint8_t Mix(uint8_t a, uint8_t b, uint64_t fraction, uint64_t whole) {
  // Needs whole above 0 and fraction no greater than whole, or the unsigned subtraction wraps.
  // Adding whole / 2 does the rounding: halfway from 0 to 255 with whole 360 is (255 * 180 + 180)
  // / 360 = 128.
  const uint64_t value = (a * (whole - fraction) + b * fraction + whole / 2) / whole;
  return static_cast<uint8_t>(value);
}

}  // namespace

// Returns 1 and sets *colour, or returns 0 and leaves it alone. Spaces and tabs around the text
// are ignored.
int tfx_colour_parse(const char* text, size_t length, tfx_rgba* colour) {
  if (!text || !colour) return 0;
  while (length > 0 && IsSpace(text[0])) ++text, --length;
  while (length > 0 && IsSpace(text[length - 1])) --length;
  if (length == 0) return 0;
  if (text[0] == '#') return ReadHex(text, length, colour);
  // "r,g,b" is a list of one.
  tfx_rgba read;
  if (IsDigit(text[0])) {
    // The list parser stores the first colour before it finds a second, so it writes to a local:
    // "1,2,3 4,5,6" returns -2 here and *colour is untouched. Null bad pointers mean the place of
    // the error is not wanted.
    if (tfx_colour_list_parse(text, length, &read, 1, nullptr, nullptr) != 1) return 0;
    *colour = read;
    return 1;
  }
  return FindName(text, length, colour);
}

// Returns the number of colours read, -1 for bad arguments or an unreadable item, or -2 for a
// readable colour beyond capacity. Colours stored before a failure stay in the array. Text that is
// empty or all separators gives 0, and capacity 0 allows a null array.
int tfx_colour_list_parse(const char* text, size_t length, tfx_rgba* colours, int capacity, size_t* bad,
                          size_t* bad_length) {
  if (!text || capacity < 0 || (capacity > 0 && !colours)) return -1;
  int count = 0;
  size_t at = 0;
  for (;;) {
    while (at < length && IsSeparator(text[at])) ++at;
    if (at == length) return count;
    const size_t start = at;
    tfx_rgba colour;
    bool ok = true;
    if (IsDigit(text[at])) {
      // Three numbers in a row, whatever separates them.
      uint8_t parts[3];
      // Commas and spaces weigh the same here, so "255 0 0,0 255 0" is two colours. Numbers are
      // grouped only by threes.
      for (int i = 0; i < 3 && ok; ++i) {
        if (i > 0)
          while (at < length && IsSeparator(text[at])) ++at;
        ok = ReadNumber(text, length, &at, &parts[i]);
      }
      colour = tfx_rgba{parts[0], parts[1], parts[2], 255};
    } else {
      while (at < length && !IsSeparator(text[at])) ++at;
      // The item holds no separator and does not start with a digit, so this call goes to the hex
      // or name reader and does not come back here.
      ok = tfx_colour_parse(text + start, at - start, &colour);
    }
    // Capacity is tested only after the item has been read, so that an unreadable item past the
    // end still reports -1 rather than -2.
    if (!ok || count == capacity) {
      while (at < length && !IsSeparator(text[at])) ++at;
      // The reported span runs from the item's start through the word that failed. For "10,20,300"
      // it covers all 9 characters, not just the 300.
      if (bad) *bad = start;
      if (bad_length) *bad_length = at - start;
      return ok ? -2 : -1;
    }
    colours[count++] = colour;
  }
}

tfx_rgba tfx_hue(int64_t position, uint32_t period) {
  // Avoids dividing by zero below, and gives the same red as position 0.
  if (period == 0) return tfx_rgba{255, 0, 0, 255};
  int64_t place = position % static_cast<int64_t>(period);
  // The remainder takes the sign of position, so negative positions are brought back into 0 to
  // period - 1: -1 with period 360 becomes 359.
  if (place < 0) place += period;
  // Six sixths, each one component rising or falling between 0 and 255.
  const uint64_t scaled = static_cast<uint64_t>(place) * 6;
  // With period 360, position 30 scales to 180: sixth 0, rise 128, giving 255, 128, 0. Position 60
  // scales to 360: sixth 1 with rise 0, giving 255, 255, 0. Since place is below period, sixth is
  // at most 5, the default case.
  const uint32_t sixth = static_cast<uint32_t>(scaled / period);
  const uint8_t rise = Mix(0, 255, scaled % period, period);
  const uint8_t fall = static_cast<uint8_t>(255 - rise);
  switch (sixth) {
    case 0:
      return tfx_rgba{255, rise, 0, 255};
    case 1:
      return tfx_rgba{fall, 255, 0, 255};
    case 2:
      return tfx_rgba{0, 255, rise, 255};
    case 3:
      return tfx_rgba{0, fall, 255, 255};
    case 4:
      return tfx_rgba{rise, 0, 255, 255};
    default:
      return tfx_rgba{255, 0, fall, 255};
  }
}

tfx_rgba tfx_gradient(const tfx_rgba* stops, int count, int64_t position, uint32_t span) {
  if (!stops || count <= 0) return tfx_rgba{0, 0, 0, 0};
  // Positions outside the span take the nearest end stop instead of wrapping as tfx_hue does.
  // These two returns also ensure a nonzero span and a position below it for the division.
  if (count == 1 || span == 0 || position <= 0) return stops[0];
  if (position >= span) return stops[count - 1];
  // Between stop i and i + 1, fraction / span of the way.
  const uint64_t scaled = static_cast<uint64_t>(position) * static_cast<uint64_t>(count - 1);
  // Position below span keeps i below count - 1, so stops[i + 1] exists. With 3 stops and span 10,
  // position 7 scales to 14: i is 1 and fraction 4, four tenths of the way from stops[1] to
  // stops[2].
  const uint64_t i = scaled / span;
  const uint64_t fraction = scaled % span;
  const tfx_rgba a = stops[i], b = stops[i + 1];
  return tfx_rgba{Mix(a.r, b.r, fraction, span), Mix(a.g, b.g, fraction, span), Mix(a.b, b.b, fraction, span),
                  Mix(a.a, b.a, fraction, span)};
}

// Unlike colour names, palette names must match in case. An unknown name returns 0 with rgb
// unwritten.
int tfx_palette_builtin(const char* name, uint8_t rgb[768]) {
  if (!name || !rgb) return 0;
  if (strcmp(name, "demo") == 0) {
    for (int i = 0; i < 768; ++i) rgb[i] = WidenDacComponent(kDemoPalette[i]);
    return 1;
  }
  if (strcmp(name, "vga") == 0) {
    uint8_t table[768];
    LoadDefaultColourTable(table);
    for (int i = 0; i < 768; ++i) rgb[i] = WidenDacComponent(table[i]);
    return 1;
  }
  return 0;
}

int tfx_palette_load(const void* bytes, size_t size, uint8_t rgb[768]) {
  if (!bytes || !rgb || size != 768) return 0;
  const uint8_t* values = static_cast<const uint8_t*>(bytes);
  // Checks every value before writing any, so a refused palette leaves rgb as it was. One
  // component above 63 refuses the whole of it.
  for (size_t i = 0; i < size; ++i) {
    if (values[i] > 63) return 0;
  }
  for (int i = 0; i < 768; ++i) rgb[i] = WidenDacComponent(values[i]);
  return 1;
}
