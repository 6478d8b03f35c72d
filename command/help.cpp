// SPDX-License-Identifier: Zlib
#include "help.h"

#include <string.h>

#include "compose.h"

// Writes the command's help from fixed text and the style table. PutHelp puts out the usage line,
// the introduction, the style option and the remaining options, in that order. Only the style
// option is laid out at run time: PutWords breaks its names over lines, and the column it has
// reached is carried from one call to the next. The usage line is also printed by itself, by
// BadUsage.
const char kUsage[] =
    "usage: textfx-render [-s STYLE] [-f FONT] [--size PIXELS] [-c COLOUR | --gradient COLOURS | --rainbow] [--shadow COLOUR] "
    "[--outline COLOUR[:WIDTH]] [--palette demo|vga|FILE] [--background COLOUR | --backdrop FILE [--at X,Y|WHERE | "
    "--tile]] [--align left|centre|right] [-w WIDTH] [--scale N] [--margin N] "
    "[-E png|term|ansi|utf8|sixel|kitty|gif|apng] [--colors 16|256|truecolor] [-o FILE|-] [--animate "
    "cycle|typewriter|wave [--fps N] [--frames N | --seconds S] [--once] [--frame N] [--range FIRST-LAST] [--cursor "
    "CHAR] [--amplitude N] [--wavelength N] [--wave-by column|glyph]] [TEXT...]\n";
// Matched by its text against the style table to mark the default in the help, so it must be
// spelled exactly as there, or no style is marked.
const char kDefaultStyle[] = "shadowed";

namespace {

// The count of styles is written out here, while their names come from the table, so a change to
// the table needs this text changed too.
const char kAbout[] =
    "Draws TEXT (the arguments joined by spaces; else standard input, one line\n"
    "for each of its lines; '-' reads standard input) in one of textfx's ten\n"
    "bitmap styles, as a PNG, as terminal text, or in the terminal.\n"
    "\n";
// After the styles' names, which are the table's.
const char kOptions[] =
    "  -f, --font FONT       a font file (PSF, BDF, PCF, raw, font.vga; TrueType,\n"
    "                        OpenType, OTB, FON through FreeType), gzip'd or not;\n"
    "                        a built-in font: vga (default), broadway; a console\n"
    "                        or X font's name; or a fontconfig pattern ('DejaVu\n"
    "                        Sans', 'Terminus:pixelsize=24', monospace); 'list'\n"
    "                        lists every font found\n"
    "      --size PIXELS     the size of a TrueType or OpenType font, 1-256\n"
    "                        (default 16), or the strike of a bitmap one\n"
    "  -c, --colour COLOUR   a palette index 0-255, the base of the style's ramp\n"
    "                        (default: the style's on the demo's sample page),\n"
    "                        or one colour: a CSS name, #rgb, #rrggbb or r,g,b\n"
    "      --gradient COLOURS  two to 16 colours down the glyphs (red,yellow)\n"
    "      --rainbow         the hues across the text, diagonally\n"
    "      --shadow COLOUR   the shadowed styles' shadow (transparent for none)\n"
    "      --outline COLOUR[:WIDTH]  around the letters, 1 (default) to 8 pixels\n"
    "      --palette NAME    demo (default: the demo's tex.pal), vga (the PC's\n"
    "                        256-colour table), or a file of 768 bytes of 6-bit\n"
    "                        red, green, blue\n"
    "      --background COLOUR  under the text (default: transparent)\n"
    "      --backdrop FILE   a PNG, or 64000 indices (320x200, as tex.scr): the\n"
    "                        picture, the text placed on it\n"
    "      --at X,Y|WHERE    the text's top-left on the backdrop, or north-west,\n"
    "                        north, ..., centre (default), ..., south-east\n"
    "      --tile            the picture the text's size, the backdrop repeated\n"
    "      --align WHERE     left (default), centre or right, within the widest line\n"
    "  -w, --width PIXELS    wrap lines wider than PIXELS, at spaces where possible\n"
    "      --scale N         enlarge N times (1-64)\n"
    "      --margin N        N transparent (or background) pixels on every side\n"
    "  -E, --encoding WHAT   png (default unless standard output is a terminal),\n"
    "                        term (the default there), ansi, utf8, sixel, kitty;\n"
    "                        with --animate gif or apng\n"
    "      --colors COLOURS  for ansi and term's cells: truecolor (default; term: 256\n"
    "                        where the terminal takes no more), 256 or 16\n"
    "  -o, --output FILE     write FILE (whole, or not at all); '-' for standard output\n"
    "      --animate MOTION  cycle (the colours run through the letters),\n"
    "                        typewriter (one character a frame), wave (a running\n"
    "                        sine), rainbow (the hues moving across); played in\n"
    "                        the terminal, or -E gif or apng\n"
    "      --fps N           frames a second, 1-50 (default: 12, 10, 20, 20)\n"
    "      --frames N        the length (default: one cycle, or the text and 1 s)\n"
    "      --seconds S       the length in seconds, instead\n"
    "      --once            play once (default: loop)\n"
    "      --frame N         only frame N, as a still picture in any encoding\n"
    "      --range FIRST-LAST  the cycle's colours (default: the style's ramp), or\n"
    "                        the rainbow's hues (default: 208-255)\n"
    "      --cursor CHAR     the typewriter's cursor (default: none)\n"
    "      --amplitude N     the wave's height in pixels (default: a quarter glyph)\n"
    "      --wavelength N    the wave's length in pixels (default: 8 characters)\n"
    "      --wave-by WHAT    column (default) or glyph: what moves as one\n"
    "  -h, --help            show this help\n"
    "  -V, --version         show the version\n"
    "\n"
    "Exit status: 0 done, 1 a bad option or value, 2 a file that cannot be read,\n"
    "parsed or written.\n";

// An option's description starts in this column, and no line is longer
// than the longest the rest of the help has.
const size_t kDescriptionColumn = 24;
// Counted without the newline: a word that ends exactly at 79 still fits.
const size_t kLongestLine = 79;

// The words, separated by single spaces, after what column already holds,
// each line full up to kLongestLine and the next starting in the
// description's column.
void PutWords(const char* words, size_t* column, FILE* out) {
  // Empty words write nothing and leave the column as it was.
  while (*words) {
    size_t length = strcspn(words, " ");
    // At the description's column the line has no word yet, so a word too long for any line is
    // written there whole instead of leaving a blank line before it. The 1 is the space between
    // words: from column 70, 8 letters end at 79 and stay, 9 would reach 80 and move down.
    if (*column > kDescriptionColumn && *column + 1 + length > kLongestLine) {
      // The empty string padded to the column's width gives the indent; the cast is needed because
      // the width of %*s is read as an int.
      fprintf(out, "\n%*s", int(kDescriptionColumn), "");
      *column = kDescriptionColumn;
    } else if (*column > kDescriptionColumn) {
      // The space goes before a word, never after one, so a line broken here or by the next call
      // has no trailing space.
      fputc(' ', out);
      ++*column;
    }
    // The word ends at a space, not a terminator, so it is written by its length.
    fwrite(words, 1, length, out);
    *column += length;
    words += length;
    while (*words == ' ') ++words;
  }
}

}  // namespace

// Results of the writes are not looked at here; a failure stays in the stream's error flag, which
// FinishStandardOutput tests for standard output.
void PutHelp(FILE* out) {
  fputs(kUsage, out);
  fputc('\n', out);
  fputs(kAbout, out);
  // Has to be exactly kDescriptionColumn characters long. Its size less the terminator is then 24,
  // which PutWords takes for a line without words, so the first name gets no space before it.
  const char option[] = "  -s, --style STYLE     ";
  fputs(option, out);
  size_t column = sizeof option - 1;
  for (int i = 0; i < kStyleCount; ++i) {
    // Room for a name of up to 52 characters beside the 10 of the default mark, the punctuation
    // and the terminator; a longer one is cut short.
    char word[64];
    const char* name = kStyleNames[i].name;
    // The default's name and its mark go in as two words, so a line may break between them. The
    // last style takes a semicolon because the closing words follow it.
    snprintf(word, sizeof word, "%s%s%s", name, strcmp(name, kDefaultStyle) == 0 ? " (default)" : "",
             i + 1 < kStyleCount ? "," : ";");
    PutWords(word, &column, out);
  }
  // Sent through PutWords with the same column, so it wraps along with the names. The line is
  // still open afterwards and needs its newline before the other options.
  PutWords("'list' shows them", &column, out);
  fputc('\n', out);
  fputs(kOptions, out);
}
