// SPDX-License-Identifier: Zlib
// The font formats behind tfx_font_load: small fonts made here for every
// way a file can be wrong, and Debian's own fonts read pixel for pixel
// against a second, independent reading (font_reference.cpp).

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "fixtures.h"
#include "font_data.h"
#include "formats/charsets.h"
#include "font_reference.h"
#include "textfx/textfx.h"

namespace {

// Stores v least significant byte first, the order PSF headers and the PCF table of contents use:
// 0x01020304 goes in as 04 03 02 01. It overwrites four bytes that must already exist, since the
// vector is not grown.
void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// A PSF1 font of 256 (or 512) glyphs of `height` rows; glyph g's rows all g.
Bytes Psf1(uint8_t mode, uint8_t height, const Bytes& table = {}) {
  // The table is appended whatever mode says, so a row can set the table flag (bit 1) and leave
  // the table out: Psf1(2, 8) does that.
  Bytes f = {0x36, 0x04, mode, height};
  // Bit 0 of mode picks the glyph count, so mode 1 has 512 glyphs and mode 2 has 256 plus a
  // flagged table.
  size_t count = mode & 1 ? 512 : 256;
  // g counts bytes here, and g / height is the glyph it belongs to. With 512 glyphs the value
  // wraps, so glyph 256 is filled with 0 again. A height of 0 never enters the loop, so nothing is
  // divided by it.
  for (size_t g = 0; g < count * height; ++g) f.push_back(uint8_t(g / height));
  f.insert(f.end(), table.begin(), table.end());
  return f;
}

// Builds the Unicode table that follows PSF1 glyphs: 16-bit values, low byte first, and 0xFFFF
// after each glyph. The values are written as given, so a caller may put 0xFFFE in the list to
// start a sequence.
Bytes Psf1Table(size_t count, const std::map<size_t, std::vector<uint16_t>>& entries) {
  Bytes t;
  for (size_t g = 0; g < count; ++g) {
    auto it = entries.find(g);
    // A glyph without an entry still gets its end mark, because the table has no glyph numbers:
    // the position among the end marks says which glyph a value belongs to. An empty map for 256
    // glyphs therefore gives 512 bytes.
    if (it != entries.end())
      for (uint16_t v : it->second) t.push_back(uint8_t(v)), t.push_back(uint8_t(v >> 8));
    t.push_back(0xFF), t.push_back(0xFF);
  }
  return t;
}

// A PSF2 font of `count` glyphs width x height, every byte 0xFF; `table` is
// appended as it is.
Bytes Psf2(uint32_t width, uint32_t height, uint32_t count, const Bytes& table = {}) {
  // Rows are padded to whole bytes: 5 columns take 1 byte, so a 5 x 8 glyph has 8 bytes, and 513
  // columns would take 65.
  const uint32_t charsize = height * ((width + 7) / 8);
  // The fill also covers the header, but the magic and the seven numbers below overwrite its 32
  // bytes completely.
  Bytes f(32 + size_t(count) * charsize, 0xFF);
  const uint8_t magic[] = {0x72, 0xb5, 0x4a, 0x86};
  std::memcpy(f.data(), magic, 4);
  Put32(f, 4, 0);
  Put32(f, 8, 32);
  // The flag that announces a table follows from whether one was passed, so a PSF2 font made
  // without one has no map.
  Put32(f, 12, table.empty() ? 0 : 1);
  Put32(f, 16, count);
  Put32(f, 20, charsize);
  Put32(f, 24, height);
  Put32(f, 28, width);
  f.insert(f.end(), table.begin(), table.end());
  return f;
}

// Takes the characters without a closing zero byte. A literal passed here ends at its first zero
// byte, so bytes of 0 have to come from the other helpers.
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Keeps the first `keep` bytes. `keep` must not exceed the size, or the resize would lengthen the
// file with zeros instead of cutting it.
Bytes Cut(Bytes b, size_t keep) {
  b.resize(keep);
  return b;
}

// Works on its own copy, so one base file serves many rows and calls can be nested to change two
// fields.
Bytes Patched32(Bytes b, size_t at, uint32_t v) {
  Put32(b, at, v);
  return b;
}

// Stores the low `bytes` bytes of v most significant first: 0x7000 in 2 bytes is 70 00. Like Put32
// it overwrites and does not grow the vector.
void PutBig(Bytes& b, size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + i] = uint8_t(v >> (8 * (bytes - 1 - i)));
}

// The offset of a PCF table of the given type, from the table of contents.
size_t PcfTable(const Bytes& f, uint32_t type) {
  uint32_t count = f[4] | f[5] << 8;
  for (uint32_t i = 0; i < count; ++i) {
    // Entries of 16 bytes start at byte 8, with the type first and the offset at 12. That is why
    // rows below patch 8 + 12 for the first table's offset and 8 + 16 * 2 for the third table's
    // type.
    size_t entry = 8 + 16 * i;
    uint32_t t = f[entry] | f[entry + 1] << 8 | f[entry + 2] << 16;
    if (t == type) return f[entry + 12] | f[entry + 13] << 8 | f[entry + 14] << 16;
  }
  return 0;
}

// A PCF with big-endian tables, one field changed (bytes: 1, 2 or 4).
Bytes PatchedPcf(Bytes f, uint32_t type, size_t at, uint32_t v, int bytes = 4) {
  PutBig(f, PcfTable(f, type) + at, v, bytes);
  return f;
}

// Changes only the first occurrence, so replacing "ENDCHAR" leaves just the first glyph unclosed.
// The new text may have another length. When `from` is not there the result is empty, which parses
// to TFX_ERROR_ARGUMENT, so a row whose text no longer matches its sample shows up as a wrong
// code.
Bytes Replaced(const Bytes& file, const std::string& from, const std::string& to) {
  std::string text(file.begin(), file.end());
  size_t at = text.find(from);
  if (at == std::string::npos) return {};  // which no row expects to parse
  text.replace(at, from.size(), to);
  return Bytes(text.begin(), text.end());
}

// TEXTFX_SOURCE_DIR has to come from the build as a string literal. The samples are the fuzzer's
// corpus, so renaming a file there breaks the rows that name it here.
std::string SamplePath(const std::string& name) {
  return std::string(TEXTFX_SOURCE_DIR) + "/tests/fuzz/corpus/font_fuzz/" + name;
}

// A font tools/font_samples.py made (through tools/fuzz_seeds.py).
Bytes Sample(const std::string& name) { return ReadFontFile(SamplePath(name)); }

// A font is released by a single free of the tfx_font itself. ReferenceDrawingFont below keeps its
// font by value and its arrays in vectors, so that font must never be put into a FontPtr.
struct FontDeleter {
  void operator()(tfx_font* font) const { free(font); }
};
using FontPtr = std::unique_ptr<tfx_font, FontDeleter>;

FontPtr Parse(const Bytes& b, int* error) { return FontPtr(ParseFont(b.data(), b.size(), error)); }

// The font's map as keys (code point, or sequence) to glyphs, the first
// entry of each key as a lookup finds it.
std::map<std::u32string, size_t> MapOf(const tfx_font& font) {
  std::map<std::u32string, size_t> keys;
  for (uint32_t i = 0; i < font.mapCount; ++i) {
    const FontMapping& m = font.map[i];
    std::u32string key(1, char32_t(m.first));
    for (uint32_t k = 0; k < m.extra; ++k) key += char32_t(font.sequencePool[m.sequence + k]);
    keys.emplace(key, m.glyph);
  }
  return keys;
}

// Whether the glyph lights the pixel x columns right of the pen and y rows
// below the line's top, in either layout.
bool Lit(const tfx_font& font, size_t glyph, int x, int y) {
  // Without metrics the font is made of equal cells, and a pixel outside the cell counts as dark.
  if (!font.metrics) {
    if (x < 0 || y < 0 || x >= font.width || y >= font.height) return false;
    // Rows of all glyphs lie one after another, leftmost pixel in the top bit. In a 12 x 20 font
    // with 2-byte rows, glyph 3 at x 9, y 1 is row 3 * 20 + 1 = 61, byte 61 * 2 + 1 = 123, shifted
    // right by 7 - 1 = 6.
    return font.glyphs[(glyph * font.height + size_t(y)) * font.rowBytes + size_t(x) / 8] >> (7 - x % 8) & 1;
  }
  const GlyphMetrics& m = font.metrics[glyph];
  // The bitmap begins at (left, top) from the pen, and left can be negative: with left -1, x = -1
  // is the bitmap's column 0. The range check has to come before the casts to size_t, which would
  // turn a negative column into a huge index.
  const int column = x - m.left, row = y - m.top;
  if (column < 0 || row < 0 || column >= m.width || row >= m.height) return false;
  return font.glyphs[m.offset + size_t(row) * m.stride + size_t(column) / 8] >> (7 - column % 8) & 1;
}

// Two different values, so a test can tell an untouched pixel from a drawn one. The background is
// not 0, so a stray zero written by the drawing shows as well.
const uint8_t kBackground = 7, kColour = 200;

// Draws the text on a canvas just large enough for `box` and a border of `margin` pixels. The
// border makes ink outside the measured box visible when two canvases are compared; with margin 0
// such ink has no place to show.
std::vector<uint8_t> Drawn(const tfx_font& font, tfx_style style, const std::string& text, tfx_box box,
                           int margin) {
  const int width = box.width + 2 * margin, height = box.height + 2 * margin;
  std::vector<uint8_t> pixels(size_t(width) * height, kBackground);
  // The pen starts where the box's top-left corner lands on (margin, margin). A box at x -1, y 1
  // with no margin puts the pen at column 1, row -1. The canvas has no padding, so its stride is
  // its width.
  tfx_draw(pixels.data(), width, height, width, margin - box.x, margin - box.y, &font, style, text.data(),
           text.size(), kColour);
  return pixels;
}

struct Failure {
  const char* name;
  Bytes file;
  int error;
};

TEST(FontFormats, EveryBadFileHasItsCode) {
  // The literals are split because a hex escape takes every hex digit that follows: "\xFFB" would
  // be one oversized escape, not 0xFF and then "B". The file is 32 header bytes, 4 glyphs of 8
  // bytes and 8 bytes of table, 72 in all.
  const Bytes psf2 = Psf2(5, 8, 4, Text("A\xFF" "B\xFF" "C\xFF" "D\xFF"));
  const Bytes bdf = Sample("bdf-5x9.bdf"), pcf = Sample("pcf-msb-byte-msb-bit-pad4-unit1.pcf");
  // PatchedPcf writes big-endian, so both PCF samples must have big-endian tables. In the encoding
  // table the first and last high bytes are at 8 and 10; setting both to 2 makes this font's codes
  // start at 0x200, past anything ISO8859-1 has.
  const Bytes latin1 = Sample("pcf-16x16-latin1-no-accelerators.pcf");
  // This has to stop the test before the table is built, because Patched32 and PcfTable index into
  // the samples without checking their size.
  ASSERT_FALSE(bdf.empty() || pcf.empty() || latin1.empty()) << "no samples in " << SamplePath("");
  const Bytes psf1 = Psf1(2, 8, Psf1Table(256, {}));
  // 0xFFFE opens a sequence, and the loop adds 17 characters to it, U+0041 to U+0051.
  std::vector<uint16_t> seventeen = {0xFFFE};
  for (int i = 0; i < 17; ++i) seventeen.push_back(uint16_t(0x41 + i));
  // Where a size is patched, the glyph size is patched to match, so that only the limit under test
  // can refuse the file: 513 rows of 1 byte are 513 bytes, and 513 columns in 8 rows are 8 * 65 =
  // 520. The row of 2^32 columns leaves the glyph size wrong on purpose and still expects
  // TFX_ERROR_CELL_SIZE, which fixes the order of those two checks. The 4 billion glyphs expect
  // TFX_ERROR_TRUNCATED, so count times glyph size must not wrap to something small.
  const Failure failures[] = {
      {"empty", {}, TFX_ERROR_ARGUMENT},
      {"no signature, no table size", Text("hello"), TFX_ERROR_FORMAT},
      {"gzip, not yet unpacked", {0x1f, 0x8b, 8, 0, 0, 0, 0, 0}, TFX_ERROR_FORMAT},
      {"a byte table of 33 rows", Bytes(256 * 33), TFX_ERROR_FORMAT},
      {"psf1 header alone", {0x36, 0x04, 0, 16}, TFX_ERROR_TRUNCATED},
      {"psf1 signature alone", {0x36, 0x04}, TFX_ERROR_TRUNCATED},
      {"psf1 of 0 rows", Psf1(0, 0), TFX_ERROR_CELL_SIZE},
      {"psf1 a byte short", Cut(Psf1(0, 16), 4 + 4095), TFX_ERROR_TRUNCATED},
      {"psf1 512 glyphs, 256 there", Cut(Psf1(1, 8), 4 + 256 * 8), TFX_ERROR_TRUNCATED},
      {"psf1 table flagged, absent", Psf1(2, 8), TFX_ERROR_TRUNCATED},
      {"psf1 table without its last end", Cut(psf1, psf1.size() - 2), TFX_ERROR_TRUNCATED},
      {"psf1 table odd byte at its end", Cut(psf1, psf1.size() - 1), TFX_ERROR_TRUNCATED},
      {"psf1 sequence of 17", Psf1(2, 8, Psf1Table(256, {{0, seventeen}})), TFX_ERROR_MALFORMED},
      {"psf2 header cut", Cut(psf2, 31), TFX_ERROR_TRUNCATED},
      {"psf2 version 1", Patched32(psf2, 4, 1), TFX_ERROR_MALFORMED},
      {"psf2 header size 16", Patched32(psf2, 8, 16), TFX_ERROR_MALFORMED},
      {"psf2 header past the end", Patched32(psf2, 8, 1u << 31), TFX_ERROR_TRUNCATED},
      {"psf2 no glyphs", Patched32(psf2, 16, 0), TFX_ERROR_MALFORMED},
      {"psf2 4 billion glyphs", Patched32(psf2, 16, 0xFFFFFFFF), TFX_ERROR_TRUNCATED},
      {"psf2 glyph size not the cell's", Patched32(psf2, 20, 9), TFX_ERROR_MALFORMED},
      {"psf2 513 rows", Patched32(Patched32(psf2, 24, 513), 20, 513), TFX_ERROR_CELL_SIZE},
      {"psf2 0 rows", Patched32(psf2, 24, 0), TFX_ERROR_CELL_SIZE},
      {"psf2 513 columns", Patched32(Patched32(psf2, 28, 513), 20, 8 * 65), TFX_ERROR_CELL_SIZE},
      {"psf2 a cell of 2^32 columns", Patched32(psf2, 28, 0xFFFFFFFF), TFX_ERROR_CELL_SIZE},
      {"psf2 glyphs cut", Cut(Psf2(5, 8, 4), 32 + 31), TFX_ERROR_TRUNCATED},
      {"psf2 table cut", Cut(psf2, psf2.size() - 1), TFX_ERROR_TRUNCATED},
      {"psf2 table with a lone continuation byte", Psf2(5, 8, 1, Text("\x80\xFF")), TFX_ERROR_MALFORMED},
      {"psf2 table with an overlong form", Psf2(5, 8, 1, Text("\xC0\x80\xFF")), TFX_ERROR_MALFORMED},
      {"psf2 table with a surrogate", Psf2(5, 8, 1, Text("\xED\xA0\x80\xFF")), TFX_ERROR_MALFORMED},
      {"psf2 table past U+10FFFF", Psf2(5, 8, 1, Text("\xF4\x90\x80\x80\xFF")), TFX_ERROR_MALFORMED},
      {"psf2 table cut in a character", Psf2(5, 8, 1, Text("\xE2\x82")), TFX_ERROR_TRUNCATED},
      {"psf2 cut in its glyphs", Sample("cut-psf2-12x20.psfu"), TFX_ERROR_TRUNCATED},
      {"bdf cut", Sample("cut-bdf-5x9.bdf"), TFX_ERROR_TRUNCATED},
      {"bdf without ENDFONT", Replaced(bdf, "ENDFONT", ""), TFX_ERROR_TRUNCATED},
      {"bdf in a set nobody maps", Replaced(bdf, "\"ISO10646\"", "\"SUN-OLGLYPH\""), TFX_ERROR_ENCODING},
      {"bdf without a registry or a name", Replaced(Replaced(bdf, "CHARSET_REGISTRY", "X"), "FONT -", "X"), TFX_ERROR_ENCODING},
      {"bdf glyph without BBX", Replaced(bdf, "BBX 5 7 0 -3", ""), TFX_ERROR_MALFORMED},
      {"bdf bitmap not hex", Replaced(bdf, "-3\nBITMAP\n", "-3\nBITMAP\nG0\n"), TFX_ERROR_MALFORMED},
      {"bdf bitmap row short", Replaced(bdf, "-3\nBITMAP\n", "-3\nBITMAP\n0\n"), TFX_ERROR_MALFORMED},
      {"bdf bitmap rows cut by ENDCHAR", Replaced(bdf, "-3\nBITMAP\n78\n", "-3\nBITMAP\n78\nENDCHAR\n"), TFX_ERROR_MALFORMED},
      {"bdf encoding after the bitmap", Replaced(bdf, "18\n18\nENDCHAR", "18\n18\nENCODING 300\nENDCHAR"), TFX_ERROR_MALFORMED},
      {"bdf glyph in a glyph", Replaced(bdf, "ENDCHAR", "STARTCHAR x"), TFX_ERROR_MALFORMED},
      {"bdf number too large", Replaced(bdf, "BBX 5 7 0 -3", "BBX 5 99999999999999999999 0 -3"), TFX_ERROR_MALFORMED},
      {"bdf bitmap of 5000 rows", Replaced(bdf, "BBX 5 7 0 -3", "BBX 5 5000 0 -3"), TFX_ERROR_MALFORMED},
      {"bdf ascent 600", Replaced(bdf, "FONT_ASCENT 6", "FONT_ASCENT 600"), TFX_ERROR_CELL_SIZE},
      {"bdf cell 0 rows", Replaced(bdf, "FONT_ASCENT 6", "FONT_ASCENT -3"), TFX_ERROR_CELL_SIZE},
      {"bdf advance 513", Replaced(bdf, "DWIDTH 5 0", "DWIDTH 513 0"), TFX_ERROR_CELL_SIZE},
      {"bdf glyph 2000 columns left of its pen", Replaced(bdf, "BBX 5 7 0 -3", "BBX 5 7 -2000 -3"), TFX_ERROR_CELL_SIZE},
      {"bdf without glyphs", Text("STARTFONT 2.1\nCHARSET_REGISTRY \"ISO10646\"\nFONT_ASCENT 6\nFONT_DESCENT 2\nENDFONT\n"), TFX_ERROR_MALFORMED},
      {"bdf without ascent or box", Text("STARTFONT 2.1\nCHARSET_REGISTRY \"ISO10646\"\nENDFONT\n"), TFX_ERROR_MALFORMED},
      {"pcf signature alone", Text("\1fcp"), TFX_ERROR_TRUNCATED},
      {"pcf cut", Sample("cut-pcf-lsb-byte-msb-bit-pad2-unit2.pcf"), TFX_ERROR_TRUNCATED},
      {"pcf of 1000 tables", Patched32(pcf, 4, 1000), TFX_ERROR_MALFORMED},
      {"pcf table past the end", Patched32(pcf, 8 + 12, 0x7FFFFFFF), TFX_ERROR_TRUNCATED},
      {"pcf without bitmaps", Patched32(pcf, 8 + 16 * 2, 0x80), TFX_ERROR_MALFORMED},
      {"pcf property name outside its strings", PatchedPcf(pcf, 1, 8, 0x10000), TFX_ERROR_MALFORMED},
      {"pcf 2^32 properties", PatchedPcf(pcf, 1, 4, 0xFFFFFFFF), TFX_ERROR_TRUNCATED},
      {"pcf more bitmaps than metrics", PatchedPcf(pcf, 8, 4, 5), TFX_ERROR_MALFORMED},
      {"pcf bitmap past its data", PatchedPcf(pcf, 8, 12, 0x10000000), TFX_ERROR_MALFORMED},
      {"pcf scan unit of 8", PatchedPcf(pcf, 8, 0, 0x3E, 1), TFX_ERROR_MALFORMED},
      {"pcf encoding to no glyph", PatchedPcf(pcf, 0x20, 14, 0x7000, 2), TFX_ERROR_MALFORMED},
      {"pcf encoding rows reversed", PatchedPcf(pcf, 0x20, 8, 0xFFFF, 2), TFX_ERROR_MALFORMED},
      {"pcf in ISO8859-1 with codes past 255 alone",
       PatchedPcf(PatchedPcf(latin1, 0x20, 8, 2, 2), 0x20, 10, 2, 2), TFX_ERROR_MALFORMED},
      {"pcf metrics 2^31", PatchedPcf(PatchedPcf(pcf, 4, 1, 0, 1), 4, 4, 0x80000000), TFX_ERROR_MALFORMED},
      {"pcf ascent 600", PatchedPcf(pcf, 0x100, 12, 600), TFX_ERROR_CELL_SIZE},
      {"pcf ascent 2^31", PatchedPcf(pcf, 0x100, 12, 0x7FFFFFF0), TFX_ERROR_MALFORMED},
      {"psf2 of 4.5 million mappings, 72 MiB of map", Psf2(5, 8, 1, Text(std::string(4500000, 'A') + "\xFF")),
       TFX_ERROR_TOO_LARGE},
  };
  for (const Failure& f : failures) {
    // Starts at a value no row expects, so a parser that returns null without setting the code is
    // noticed. The checks are EXPECT, so one failing row does not hide the rows after it.
    int error = -1;
    FontPtr font = Parse(f.file, &error);
    EXPECT_TRUE(font == nullptr) << f.name;
    EXPECT_EQ(error, f.error) << f.name;
  }
  int* noError = nullptr;
  // 4096 is 256 * 16, a size a headerless byte table could have, so the refusal has to come from
  // the null data. The parser must also cope with having nowhere to store the code.
  EXPECT_EQ(ParseFont(nullptr, 4096, noError), nullptr);
}

TEST(FontFormats, TablesAndPsfFontsAreLaidOut) {
  // Each glyph's 8 rows hold the glyph's own number, so byte 17 belongs to glyph 2 and holds 2.
  Bytes raw(256 * 8);
  for (size_t i = 0; i < raw.size(); ++i) raw[i] = uint8_t(i / 8);
  // 18 bytes of filler stand for the header, then 256 glyphs of 16 rows follow, 4114 bytes in all.
  Bytes vga(18, 0x5A);
  for (size_t i = 0; i < 256 * 16; ++i) vga.push_back(uint8_t(i / 16));
  struct Case {
    const char* name;
    Bytes file;
    int width, height;
    uint32_t glyphs, mapCount, replacement;
  };
  // The last column is the glyph drawn for a missing character. With a map, U+FFFD wins over '?':
  // the PSF1 row has '?' at glyph 7 and U+FFFD at 9 and expects 9. With neither in the map it is
  // glyph 0. Without a map the character code is the glyph number, so it is '?' itself, 63. Glyphs
  // with empty table entries add nothing to mapCount.
  const Case cases[] = {
      {"raw 8 rows", raw, 8, 8, 256, 0, '?'},
      {"raw 32 rows", Bytes(256 * 32), 8, 32, 256, 0, '?'},
      {"raw 1 row", Bytes(256), 8, 1, 256, 0, '?'},
      {"font.vga layout", vga, 8, 16, 256, 0, '?'},
      {"psf1 512, no table", Psf1(1, 14), 8, 14, 512, 0, '?'},
      {"psf1 with a table", Psf1(2, 16, Psf1Table(256, {{7, {'?'}}, {9, {0xFFFD}}})), 8, 16, 256, 2, 9},
      {"psf2 without U+FFFD", Psf2(32, 32, 2, Text("?\xFF" "a\xFF")), 32, 32, 2, 2, 0},
      {"psf2 without U+FFFD or ?", Psf2(1, 1, 2, Text("a\xFF" "b\xFF")), 1, 1, 2, 2, 0},
  };
  for (const Case& c : cases) {
    int error = -1;
    FontPtr font = Parse(c.file, &error);
    // An ASSERT, since the lines below dereference the font.
    ASSERT_NE(font, nullptr) << c.name << ": error " << error;
    EXPECT_EQ(error, TFX_OK) << c.name;
    EXPECT_EQ(font->width, c.width) << c.name;
    EXPECT_EQ(font->height, c.height) << c.name;
    EXPECT_EQ(font->rowBytes, (c.width + 7) / 8) << c.name;
    EXPECT_EQ(font->glyphCount, c.glyphs) << c.name;
    EXPECT_EQ(font->mapCount, c.mapCount) << c.name;
    EXPECT_EQ(font->replacement, c.replacement) << c.name;
  }
  int error;
  FontPtr font = Parse(vga, &error);
  ASSERT_NE(font, nullptr);
  // Glyph 0 is filled with 0 and the header with 0x5A, so glyphs taken from the wrong offset
  // differ from the first byte on.
  EXPECT_EQ(std::memcmp(font->glyphs, vga.data() + 18, 4096), 0) << "the header is skipped";
}

// Three glyphs of their own widths: "i" narrow, "j" reaching left of its
// pen and below the baseline, "W" wide; ascent 6, descent 2.
const char kProportionalBdf[] =
    "STARTFONT 2.1\nFONT -test-prop-medium-r-normal--8-80-75-75-p-40-iso10646-1\n"
    "FONTBOUNDINGBOX 6 8 -1 -2\nSTARTPROPERTIES 2\nFONT_ASCENT 6\nFONT_DESCENT 2\nENDPROPERTIES\nCHARS 3\n"
    "STARTCHAR i\nENCODING 105\nDWIDTH 2 0\nBBX 1 5 0 0\nBITMAP\n80\n80\n80\n80\n80\nENDCHAR\n"
    "STARTCHAR j\nENCODING 106\nDWIDTH 3 0\nBBX 2 4 -1 -2\nBITMAP\n40\n40\n40\n80\nENDCHAR\n"
    "STARTCHAR W\nENCODING 87\nDWIDTH 6 0\nBBX 5 3 0 0\nBITMAP\nF8\nA8\n50\nENDCHAR\nENDFONT\n";

TEST(FontFormats, ProportionalGlyphsSitByTheirMetrics) {
  int error = -1;
  FontPtr font = Parse(Text(kProportionalBdf), &error);
  ASSERT_NE(font, nullptr) << error;
  EXPECT_EQ(tfx_font_width(font.get()), 6) << "the widest advance";
  // The line height is ascent plus descent, 6 + 2.
  EXPECT_EQ(tfx_font_height(font.get()), 8);
  struct Case {
    const char* text;
    tfx_style style;
    tfx_box box;
    std::vector<std::string> rows;  // from the box's top-left, '#' lit
  };
  // In "ijW" the pen stands at 0, 2 and 5, from the advances 2 and 3. "i" is 5 rows on the
  // baseline, so it starts at row 6 - 5 = 1. "j" begins 1 left of its pen, at column 1, and ends 2
  // rows below the baseline, at row 7. "W" fills columns 5 to 9. The ink spans rows 1 to 7 and
  // columns 0 to 9, hence the box {0, 1, 10, 7}. In "i\ni" the second line starts 8 rows lower, so
  // its ink is in rows 9 to 13.
  const Case cases[] = {
      {"ijW", TFX_FLAT, {0, 1, 10, 7},
       {"#.........", "#.........", "#....#####", "#.#..#.#.#", "#.#...#.#.", "..#.......", ".#........"}},
      {"Wi", TFX_FLAT, {0, 1, 7, 5}, {"......#", "......#", "#####.#", "#.#.#.#", ".#.#..#"}},
      {"i\ni", TFX_FLAT, {0, 1, 1, 13},
       {"#", "#", "#", "#", "#", ".", ".", ".", "#", "#", "#", "#", "#"}},
      // Doubled from the pen: "j" at columns 2 to 5 reaches 2 columns left.
      {"ij", TFX_DOTTED_QUAD, {0, 2, 5, 13},
       {"#....", ".....", "#....", ".....", "#....", ".....", "#...#", ".....", "#...#", ".....",
        "....#", ".....", "..#.."}},
  };
  for (const Case& c : cases) {
    const tfx_box box = tfx_measure(font.get(), c.style, c.text, strlen(c.text));
    EXPECT_EQ(std::tie(box.x, box.y, box.width, box.height), std::tie(c.box.x, c.box.y, c.box.width, c.box.height))
        << c.text;
    // With margin 0 the canvas is exactly the measured box, so its rows can be compared directly
    // with the expected ones.
    const std::vector<uint8_t> drawn = Drawn(*font, c.style, c.text, box, 0);
    std::vector<std::string> rows;
    for (int y = 0; y < box.height; ++y) {
      std::string row;
      // Any value other than the background counts as lit, so this compares shapes and not
      // colours.
      for (int x = 0; x < box.width; ++x) row += drawn[size_t(y) * box.width + x] == kBackground ? '.' : '#';
      rows.push_back(row);
    }
    EXPECT_EQ(rows, c.rows) << c.text;
  }
}

// "i", "W" and a space of 3; an acute the font places itself (no advance,
// left of the pen) and a diaeresis of its own advance, which is centred on
// the glyph before it; ascent 8, descent 2.
const char kMarksBdf[] =
    "STARTFONT 2.1\nFONT -test-marks-medium-r-normal--10-100-75-75-p-40-iso10646-1\n"
    "FONTBOUNDINGBOX 6 10 -2 -2\nSTARTPROPERTIES 2\nFONT_ASCENT 8\nFONT_DESCENT 2\nENDPROPERTIES\nCHARS 5\n"
    "STARTCHAR space\nENCODING 32\nDWIDTH 3 0\nBBX 0 0 0 0\nBITMAP\nENDCHAR\n"
    "STARTCHAR i\nENCODING 105\nDWIDTH 2 0\nBBX 1 5 0 0\nBITMAP\n80\n80\n80\n80\n80\nENDCHAR\n"
    "STARTCHAR W\nENCODING 87\nDWIDTH 6 0\nBBX 5 3 0 0\nBITMAP\nF8\nA8\n50\nENDCHAR\n"
    "STARTCHAR acute\nENCODING 769\nDWIDTH 0 0\nBBX 2 1 -3 6\nBITMAP\nC0\nENDCHAR\n"
    "STARTCHAR diaeresis\nENCODING 776\nDWIDTH 4 0\nBBX 3 1 0 6\nBITMAP\nA0\nENDCHAR\nENDFONT\n";

TEST(FontFormats, TabsMarksAndMissingCharacters) {
  int error = -1;
  FontPtr font = Parse(Text(kMarksBdf), &error);
  ASSERT_NE(font, nullptr) << error;
  struct Case {
    const char* text;
    tfx_box box;
    std::vector<std::string> rows;  // from the box's top-left, '#' lit
  };
  // Both marks have their only row 6 above the baseline, which puts it at row 8 - 6 - 1 = 1 of the
  // line, while "W" starts at row 8 - 3 = 5. In "iW\ti" the pen is at 2 + 6 = 8 before the tab and
  // goes on to 24, the same stop that "i\tW" reaches from 2.
  const Case cases[] = {
      // Tab stops every 8 spaces' advance, 24 columns, from the line's start.
      {"i\tW", {0, 3, 29, 5}, {"#............................", "#............................",
                              "#.......................#####", "#.......................#.#.#",
                              "#........................#.#."}},
      {"iW\ti", {0, 3, 25, 5}, {"#.......................#", "#.......................#",
                               "#.#####.................#", "#.#.#.#.................#",
                               "#..#.#..................#"}},
      // The acute where the font puts it, 3 left of the pen after "W".
      {"W\u0301", {0, 1, 5, 7}, {"...##", ".....", ".....", ".....", "#####", "#.#.#", ".#.#."}},
      // The diaeresis of advance 4 centred on "i" (advance 2): 3 left of
      // the pen after it; the pen stays, so "W" follows "i".
      {"i\u0308W", {-1, 1, 8, 7}, {"#.#.....", "........", ".#......", ".#......", ".#.#####", ".#.#.#.#",
                                  ".#..#.#."}},
      // A mark the font lacks is left out; a missing letter is "?", which
      // this font lacks too: glyph 0, the space.
      {"i\u0302", {0, 3, 1, 5}, {"#", "#", "#", "#", "#"}},
  };
  for (const Case& c : cases) {
    const tfx_box box = tfx_measure(font.get(), TFX_FLAT, c.text, strlen(c.text));
    EXPECT_EQ(std::tie(box.x, box.y, box.width, box.height), std::tie(c.box.x, c.box.y, c.box.width, c.box.height))
        << c.text;
    // The expected rows hold the box alone, so no margin is drawn.
    const std::vector<uint8_t> drawn = Drawn(*font, TFX_FLAT, c.text, box, 0);
    std::vector<std::string> rows;
    for (int y = 0; y < box.height; ++y) {
      std::string row;
      for (int x = 0; x < box.width; ++x) row += drawn[size_t(y) * box.width + x] == kBackground ? '.' : '#';
      rows.push_back(row);
    }
    EXPECT_EQ(rows, c.rows) << c.text;
  }
  // U+4E2D comes twice and must be reported once. The tab and the line break are not characters
  // the font could lack, and U+0301 is in the font, so three remain, in the order they first
  // appear.
  const std::string text = "iW\u4e2d\u0302x\t\n\u4e2di\u0301";
  uint32_t missing[4] = {};
  EXPECT_EQ(tfx_font_missing(font.get(), text.data(), text.size(), missing, 4), 3u);
  EXPECT_EQ(std::vector<uint32_t>(missing, missing + 3), (std::vector<uint32_t>{0x4E2D, 0x302, 'x'}));
  // With room for one, the result is the number stored, not the number missing.
  EXPECT_EQ(tfx_font_missing(font.get(), text.data(), text.size(), missing, 1), 1u);
  // A font of cells: the demo's, which has no marks, leaves them out.
  FontPtr vga(tfx_font_builtin("vga"));
  // The box is measured once, from the plain letter, and used for both drawings. Their canvases
  // then have the same size, and ink from a mark would show inside the box or in the 2-pixel
  // border.
  const tfx_box plain = tfx_measure(vga.get(), TFX_SHADOWED, "e", 1);
  EXPECT_EQ(Drawn(*vga, TFX_SHADOWED, "e\u0301", plain, 2), Drawn(*vga, TFX_SHADOWED, "e", plain, 2));
}

TEST(FontFormats, XFontsWithoutARegistryTakeTheirNames) {
  // Renaming the two properties hides them from the parser, which is left with the character set
  // at the end of the font's own name.
  const Bytes bdf = Replaced(Replaced(Sample("bdf-16x16-latin1.bdf"), "CHARSET_REGISTRY", "X"), "CHARSET_ENCODING", "X");
  int error = -1;
  FontPtr font = Parse(bdf, &error);
  ASSERT_NE(font, nullptr) << error;
  EXPECT_EQ(MapOf(*font).size(), 19u) << "the name's iso8859-1 keeps codes to 255, U+FFFD not among them";
  // The same file with another character set in its name must be refused, which shows that the
  // name decides. The returned font is a temporary, released at the end of the statement if there
  // is one.
  EXPECT_EQ(Parse(Replaced(bdf, "iso8859-1", "cursor-cursor"), &error), nullptr);
  EXPECT_EQ(error, TFX_ERROR_ENCODING);
}

TEST(FontFormats, Psf2TablesKeepSequencesAndMaskPadding) {
  // 5 x 3 glyphs of all-ones bytes; glyph 1 is "é" both precomposed and as
  // e + U+0301, glyph 2 the replacement.
  const Bytes file = Psf2(5, 3, 3, Text("e\xFF" "\xC3\xA9\xFE" "e\xCC\x81\xFF" "\xEF\xBF\xBD\xFF"));
  int error;
  FontPtr font = Parse(file, &error);
  ASSERT_NE(font, nullptr) << error;
  const std::map<std::u32string, size_t> expected = {
      {U"e", 0}, {U"\u00e9", 1}, {U"e\u0301", 1}, {U"\ufffd", 2}};
  EXPECT_EQ(MapOf(*font), expected);
  EXPECT_EQ(font->replacement, 2u);
  // The map must be sorted by first character, and entries with the same first character must have
  // the longer sequences in front. A forward search then meets "e" with U+0301 before plain "e".
  // Writing the bound as i + 1 avoids the wrap that mapCount - 1 would have at 0.
  for (uint32_t i = 0; i + 1 < font->mapCount; ++i) {
    const FontMapping &a = font->map[i], &b = font->map[i + 1];
    EXPECT_TRUE(a.first < b.first || (a.first == b.first && a.extra >= b.extra)) << "map order at " << i;
  }
  // The file's rows are 0xFF, but a 5-pixel row uses only the top five bits, 0xF8.
  for (int row = 0; row < 3; ++row) EXPECT_EQ(font->glyphs[row], 0xF8) << "bits past the width are clear";
}

// Debian's fonts, from the packages .ci/run installs; converted, where
// `convert` says, by X's own tools: "bdf" through pcf2bdf, else through
// pcf2bdf and bdftopcf with those options (byte and bit order, padding,
// scan unit).
struct DebianFont {
  const char* path;
  const char* package;
  int width, height;
  size_t glyphs;  // 0: not checked
  const char* convert;
};

// Width and height are what the parser must report, and a file's name need not give them in that
// order: Uni3-Terminus32x16 is 16 wide and 32 high. A path may appear again with another
// `convert`, which must then give a different test name in FontName.
const DebianFont kDebianFonts[] = {
    {"/usr/share/consolefonts/Lat15-Terminus16.psf.gz", "console-setup-linux", 8, 16, 256, nullptr},
    {"/usr/share/consolefonts/Unifont-APL8x16.psf.gz", "psf-unifont", 8, 16, 512, nullptr},
    {"/usr/share/consolefonts/spleen-8x16.psfu.gz", "fonts-spleen", 8, 16, 512, nullptr},
    {"/usr/share/consolefonts/spleen-5x8.psfu.gz", "fonts-spleen", 5, 8, 0, nullptr},
    {"/usr/share/consolefonts/spleen-12x24.psfu.gz", "fonts-spleen", 12, 24, 0, nullptr},
    {"/usr/share/consolefonts/Uni3-Terminus32x16.psf.gz", "console-setup-linux", 16, 32, 512, nullptr},
    {"/usr/share/consolefonts/Lat2-Terminus14.psf.gz", "console-setup-linux", 8, 14, 0, nullptr},
    {"/usr/share/fonts/X11/misc/6x13.pcf.gz", "xfonts-base", 6, 13, 0, nullptr},
    {"/usr/share/fonts/X11/misc/10x20-ISO8859-1.pcf.gz", "xfonts-base", 10, 20, 0, nullptr},
    {"/usr/share/fonts/X11/misc/9x18.pcf.gz", "xfonts-base", 9, 18, 0, nullptr},
    {"/usr/share/fonts/X11/misc/spleen-6x12.pcf.gz", "fonts-spleen", 6, 12, 0, nullptr},
    {"/usr/share/fonts/X11/misc/spleen-16x32.pcf.gz", "fonts-spleen", 16, 32, 0, nullptr},
    {"/usr/share/fonts/X11/misc/spleen-32x64.pcf.gz", "fonts-spleen", 32, 64, 0, nullptr},
    {"/usr/share/consolefonts/spleen-32x64.psfu.gz", "fonts-spleen", 32, 64, 0, nullptr},
    {"/usr/share/fonts/X11/misc/7x14.pcf.gz", "xfonts-base", 7, 14, 0, "bdf"},
    {"/usr/share/fonts/X11/misc/spleen-12x24.pcf.gz", "fonts-spleen", 12, 24, 0, "bdf"},
    {"/usr/share/fonts/X11/misc/8x13-ISO8859-1.pcf.gz", "xfonts-base", 8, 13, 0, "bdf"},
    {"/usr/share/fonts/X11/misc/6x13.pcf.gz", "xfonts-base", 6, 13, 0, "-p1 -u1 -l -L"},
    {"/usr/share/fonts/X11/misc/6x13.pcf.gz", "xfonts-base", 6, 13, 0, "-p2 -u2 -m -L"},
    {"/usr/share/fonts/X11/misc/6x13.pcf.gz", "xfonts-base", 6, 13, 0, "-p4 -u4 -l -M"},
    {"/usr/share/fonts/X11/misc/6x13.pcf.gz", "xfonts-base", 6, 13, 0, "-p2 -u2 -l -M"},
    {"/usr/share/fonts/X11/misc/6x13.pcf.gz", "xfonts-base", 6, 13, 0, "-p4 -u2 -l -L"},
};

// Any failure of stat counts as missing, so a font that cannot be reached leads to a skipped test
// and not to a failed one.
bool Exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

// Compares a parsed font with the reference, first glyph by glyph when sameIndices is set, then
// character by character through both maps. sameIndices must be false where a converter may have
// put the glyphs in another order.
void ExpectSameFont(const std::string& name, const tfx_font& font, const ReferenceFont& reference,
                    bool sameIndices) {
  // The sizes have to agree first, because font.width is used below to index the reference's
  // pixels. A failing ASSERT leaves only this helper, so the calling test goes on.
  ASSERT_EQ(font.width, reference.width) << name;
  ASSERT_EQ(font.height, reference.height) << name;
  if (sameIndices) {
    ASSERT_EQ(font.glyphCount, reference.glyphs.size()) << name;
    for (size_t g = 0; g < reference.glyphs.size(); ++g)
      for (int y = 0; y < font.height; ++y)
        for (int x = 0; x < font.width; ++x)
          ASSERT_EQ(Lit(font, g, x, y), reference.glyphs[g][size_t(y) * font.width + x])
              << name << ": glyph " << g << " at " << x << "," << y;
  }
  const std::map<std::u32string, size_t> ours = MapOf(font);
  // Equal counts, together with every reference key being found below, mean that the two maps have
  // the same keys.
  ASSERT_EQ(ours.size(), reference.unicode.size()) << name;
  // Each side looks up its own glyph number, and only the pixels are compared, so the two fonts
  // may number their glyphs differently.
  for (const auto& [key, glyph] : reference.unicode) {
    auto it = ours.find(key);
    ASSERT_NE(it, ours.end()) << name << ": U+" << std::hex << uint32_t(key[0]) << " missing";
    for (int y = 0; y < font.height; ++y)
      for (int x = 0; x < font.width; ++x)
        ASSERT_EQ(Lit(font, it->second, x, y), reference.glyphs[glyph][size_t(y) * font.width + x])
            << name << ": U+" << std::hex << uint32_t(key[0]) << std::dec << " at " << x << "," << y;
  }
}

TEST(FontFormats, SamplesReadAsTheReferenceReadsThem) {
  const char* const names[] = {
      "psf1-8x16.psf", "psf1-512-sequences.psf", "psf1-no-table.psf", "psf2-12x20.psfu",
      "psf2-5x9-sequences.psfu", "psf2-32x32.psfu", "bdf-12x20.bdf", "bdf-16x16-latin1.bdf",
      "bdf-5x9.bdf", "pcf-32x32-uncompressed.pcf", "pcf-16x16-latin1-no-accelerators.pcf"};
  for (const char* name : names) {
    const Bytes file = Sample(name);
    int error = -1;
    FontPtr font = Parse(file, &error);
    ASSERT_NE(font, nullptr) << name << ": " << error;
    ExpectSameFont(name, *font, DecodeReference(file), true);
  }
  // Every byte order, bit order, padding and scan unit of one font draws
  // the same pixels.
  const Bytes plain = Sample("pcf-msb-byte-msb-bit-pad1-unit1.pcf");
  // One reading serves as the reference for the 2 * 2 * 5 = 20 layouts below.
  const ReferenceFont reference = DecodeReference(plain);
  for (const char* byteOrder : {"msb", "lsb"})
    for (const char* bitOrder : {"msb", "lsb"})
      for (const char* layout : {"pad1-unit1", "pad2-unit2", "pad4-unit1", "pad4-unit4", "pad8-unit2"}) {
        const std::string name = std::string("pcf-") + byteOrder + "-byte-" + bitOrder + "-bit-" + layout + ".pcf";
        int error = -1;
        FontPtr font = Parse(Sample(name), &error);
        ASSERT_NE(font, nullptr) << name << ": " << error;
        // The first comparison shows that the parser gives the same pixels for each layout. The
        // second decodes the same file with the reference reader too, so a mistake in how either
        // reader handles a layout shows up here.
        ExpectSameFont(name, *font, reference, true);
        ExpectSameFont(name + " (its own reading)", *font, DecodeReference(Sample(name)), true);
      }
}

// Decodes UTF-8 without checking it. The text must be well formed, since a lead byte at the very
// end would make the loop read past the string.
std::u32string Utf32(const std::string& utf8) {
  std::u32string out;
  for (size_t i = 0; i < utf8.size();) {
    const uint8_t lead = uint8_t(utf8[i]);
    const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    // The lead byte's own bits are what the mask leaves: 0x1F, 0x0F and 0x07 for 1, 2 and 3 bytes
    // to follow. For C3 A9 that is 0xC3 & 0x1F = 3, then 3 << 6 | 0x29 = 0xE9.
    char32_t c = extra ? lead & (0x3F >> extra) : lead;
    for (int k = 1; k <= extra; ++k) c = c << 6 | (uint8_t(utf8[i + k]) & 0x3F);
    out += c;
    i += size_t(extra) + 1;
  }
  return out;
}

// A font made straight from the reference's glyphs for the characters of
// one text, in the library's layout, so that tfx_draw can draw with it.
struct ReferenceDrawingFont {
  // Holds pointers into the vectors below, so it is usable only while this object lives, and a
  // copy's font would still point into the object it was copied from. The fields left at zero
  // matter too: with no metrics the glyphs are read as equal cells.
  tfx_font font{};
  std::vector<uint8_t> glyphs;
  std::vector<FontMapping> map;
  // The map has no sequences, so this one element only gives sequencePool something to point at.
  uint32_t pool[1] = {};

  ReferenceDrawingFont(const ReferenceFont& reference, const std::u32string& text) {
    // The map drops repeated characters and sorts them, which gives the font's map its order by
    // code point. at() throws for a character the reference lacks, so ExpectSameDrawing checks for
    // that before it builds this object.
    std::map<char32_t, size_t> used;
    for (char32_t c : text) used.emplace(c, reference.unicode.at(std::u32string(1, c)));
    const int rowBytes = (reference.width + 7) / 8;
    for (const auto& [code, glyph] : used) {
      // The glyph number is the map's size before the entry is added, so glyphs are numbered 0, 1,
      // 2 in the order their rows are appended below. The two zeros mean that no sequence follows.
      map.push_back(FontMapping{uint32_t(code), uint32_t(map.size()), 0, 0});
      for (int y = 0; y < reference.height; ++y) {
        for (int b = 0; b < rowBytes; ++b) {
          uint8_t byte = 0;
          // Packs 8 pixels with the leftmost in the top bit. The bound at the glyph's width leaves
          // the padding clear: 12 columns fill the second byte from x 8 to 11, bits 7 down to 4.
          for (int x = b * 8; x < std::min(reference.width, b * 8 + 8); ++x)
            byte |= uint8_t(reference.glyphs[glyph][size_t(y) * reference.width + x] << (7 - x % 8));
          glyphs.push_back(byte);
        }
      }
    }
    // The size must fit in 8 bits. The largest side in kDebianFonts is 64.
    font.width = uint8_t(reference.width);
    font.height = uint8_t(reference.height);
    font.rowBytes = uint8_t(rowBytes);
    font.glyphCount = uint32_t(map.size());
    // The pointers are taken only now that the vectors are full, because push_back may move their
    // contents.
    font.glyphs = glyphs.data();
    font.mapCount = uint32_t(map.size());
    font.map = map.data();
    font.sequencePool = pool;
  }
};

// The text in every style with the font as loaded and with the reference's
// glyphs; in the flat style also against the glyphs placed by hand, each
// character one cell right of the one before.
void ExpectSameDrawing(const std::string& name, const tfx_font& font, const ReferenceFont& reference,
                       const std::string& text) {
  const std::u32string characters = Utf32(text);
  // Must come before the drawing font is built, whose lookups throw on a character that is not
  // there. It also names the character in the failure.
  for (char32_t c : characters)
    ASSERT_TRUE(reference.unicode.count(std::u32string(1, c))) << name << " lacks U+" << std::hex << uint32_t(c);
  const ReferenceDrawingFont drawing(reference, characters);
  const int margin = 3;
  const tfx_style styles[] = {TFX_QUAD, TFX_DOTTED_QUAD, TFX_SHADOWED, TFX_ITALIC,
                              TFX_BOLD, TFX_FLAT, TFX_MIRRORED};
  for (tfx_style style : styles) {
    const tfx_box box = tfx_measure(&font, style, text.data(), text.size());
    const tfx_box expectedBox = tfx_measure(&drawing.font, style, text.data(), text.size());
    // The boxes are compared by themselves, because both drawings below use the loaded font's box
    // and would not show a difference in measuring.
    EXPECT_EQ(std::tie(box.x, box.y, box.width, box.height),
              std::tie(expectedBox.x, expectedBox.y, expectedBox.width, expectedBox.height))
        << name << ", style " << style;
    // Without this, a font that draws nothing in either form would pass as two equal blank
    // canvases.
    ASSERT_GT(box.width, 0) << name << ", style " << style;
    EXPECT_EQ(Drawn(font, style, text, box, margin), Drawn(drawing.font, style, text, box, margin))
        << name << ", style " << style << ": " << text;
  }
  const tfx_box box = tfx_measure(&font, TFX_FLAT, text.data(), text.size());
  const int width = box.width + 2 * margin, height = box.height + 2 * margin;
  // The expected picture is built without tfx_draw, so a fault in the drawing that affects both
  // fonts alike is caught here.
  std::vector<uint8_t> expected(size_t(width) * height, kBackground);
  // The pen is at margin - box.x, as in Drawn, and character i starts i cell widths further on.
  // With margin 3, box.x 1 and 8-pixel cells, pixel x of the second character lands at 3 - 1 + 8 +
  // x. at() throws if the box was measured too small for the glyphs.
  for (size_t i = 0; i < characters.size(); ++i) {
    const std::vector<uint8_t>& glyph = reference.glyphs[reference.unicode.at(std::u32string(1, characters[i]))];
    for (int y = 0; y < reference.height; ++y)
      for (int x = 0; x < reference.width; ++x)
        if (glyph[size_t(y) * reference.width + x])
          expected.at(size_t(margin - box.y + y) * width + size_t(margin - box.x + int(i) * reference.width + x)) = kColour;
  }
  EXPECT_EQ(Drawn(font, TFX_FLAT, text, box, margin), expected) << name << ", flat by hand: " << text;
}

TEST(FontFormats, SequencesDrawTheirGlyphs) {
  for (const char* name : {"psf1-512-sequences.psf", "psf2-5x9-sequences.psfu"}) {
    int error = -1;
    FontPtr font = Parse(Sample(name), &error);
    ASSERT_NE(font, nullptr) << name << ": " << error;
    const std::string precomposed = "\u00e9\u00fa", combined = "e\u0301u\u0301";
    // Both spellings are drawn on a canvas sized for the precomposed one, so the results can be
    // compared pixel for pixel.
    const tfx_box box = tfx_measure(font.get(), TFX_SHADOWED, precomposed.data(), precomposed.size());
    EXPECT_EQ(Drawn(*font, TFX_SHADOWED, combined, box, 2), Drawn(*font, TFX_SHADOWED, precomposed, box, 2))
        << name;
    // Shows that the equality above means something: if the marks were dropped, "e" with U+0301
    // would draw as plain "e", and the precomposed text must look different from that.
    EXPECT_NE(Drawn(*font, TFX_SHADOWED, "eu", box, 2), Drawn(*font, TFX_SHADOWED, precomposed, box, 2)) << name;
  }
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in DebianFont's namespace.
// Without it, a failure would print the struct's raw bytes.
void PrintTo(const DebianFont& font, std::ostream* out) {
  *out << font.path << (font.convert ? std::string(" through ") + font.convert : "");
}

class DebianFonts : public testing::TestWithParam<DebianFont> {};

// Asks the shell, whose `command -v` exits with 0 only when it finds the name. The name goes into
// the command as it is, so it should be a plain program name.
bool HaveTool(const char* name) {
  return system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

// The font's file through X's tools as `convert` says, in a scratch folder;
// empty on failure.
Bytes Converted(const Bytes& pcf, const std::string& convert) {
  // The folder and the files in it disappear at the end of the function, so the result is read
  // into memory by the return statement before that happens.
  ScratchFolder folder;
  folder.Write("in.pcf", pcf);
  const std::string in = folder.File("in.pcf"), bdf = folder.File("in.bdf"), out = folder.File("out.pcf");
  std::string command = "pcf2bdf -o '" + bdf + "' '" + in + "'";
  // "bdf" stops after the first tool. Otherwise && runs the second one only if the first
  // succeeded, and `convert` is left unquoted so that the shell splits "-p1 -u1 -l -L" into four
  // options.
  if (convert != "bdf") command += " && bdftopcf " + convert + " -o '" + out + "' '" + bdf + "'";
  if (system(command.c_str()) != 0) return {};
  return ReadFontFile(convert == "bdf" ? bdf : out);
}

TEST_P(DebianFonts, ReadAsAnIndependentDecoderReadsThem) {
  const DebianFont& d = GetParam();
  if (!Exists(d.path)) GTEST_SKIP() << d.path << " is missing: install " << d.package;
  const Bytes original = ReadFontFile(d.path);
  ASSERT_FALSE(original.empty()) << d.path;
  Bytes file = original;
  if (d.convert) {
    // Both tools are looked for even when "bdf" needs only the first, so without bdftopcf the
    // "bdf" rows are skipped as well.
    for (const char* tool : {"pcf2bdf", "bdftopcf"})
      if (!HaveTool(tool)) GTEST_SKIP() << tool << " is missing: install pcf2bdf and xfonts-utils";
    file = Converted(original, d.convert);
    ASSERT_FALSE(file.empty()) << d.path << " through " << d.convert;
  }
  int error = -1;
  FontPtr font = Parse(file, &error);
  ASSERT_NE(font, nullptr) << d.path << ": " << error;
  EXPECT_EQ(font->width, d.width);
  EXPECT_EQ(font->height, d.height);
  if (d.glyphs) {
    EXPECT_EQ(font->glyphCount, d.glyphs);
  }
  EXPECT_GT(font->mapCount, 0u);
  // The reference is read from the file as installed, not from the converted one, so pixels
  // changed or misread on the way through the conversion would show.
  const ReferenceFont reference = DecodeReference(original);
  ASSERT_EQ(reference.failure, "");
  // Glyph numbers are compared only for files used as installed; a converted font is compared
  // through its characters.
  ExpectSameFont(d.path, *font, reference, !d.convert);
  ExpectSameDrawing(d.path, *font, reference, "The quick brown fox, 0123!");
  ExpectSameDrawing(d.path, *font, reference, "Canci\u00f3n, \u00f1and\u00fa, \u00bfqu\u00e9?");
}

// KOI8-R's codes through iconv: its 0xE1 is U+0410, its 0xC1 U+0430.
TEST(FontFormats, OtherCharacterSetsMapThroughIconv) {
  for (const char* name : {"bdf-koi8.bdf", "pcf-koi8.pcf"}) {
    int error = -1;
    FontPtr font = Parse(Sample(name), &error);
    // Without iconv the font must be refused with the encoding error instead of being loaded with
    // wrong characters. The rest of the loop body needs a font, so it is passed over.
    if (!HaveIconv()) {
      EXPECT_EQ(font, nullptr) << name;
      EXPECT_EQ(error, TFX_ERROR_ENCODING) << name;
      continue;
    }
    ASSERT_NE(font, nullptr) << name << ": " << error;
    const std::map<std::u32string, size_t> map = MapOf(*font);
    // The range U+0410 to U+044F holds the Russian capital and small letters, so the two codes
    // named above fall at its start and in its middle.
    EXPECT_TRUE(std::any_of(map.begin(), map.end(), [](const auto& m) { return m.first[0] >= 0x410 && m.first[0] <= 0x44F; }))
        << name << ": no Cyrillic";
    // KOI8-R uses codes 0x80 to 0x9F for printable signs. Passed through unchanged they would
    // become U+0080 to U+009F, which are control characters in Latin-1.
    EXPECT_TRUE(std::none_of(map.begin(), map.end(), [](const auto& m) { return m.first[0] >= 0x80 && m.first[0] < 0xA0; }))
        << name << ": KOI8-R's box drawing taken for Latin-1's controls";
  }
}

TEST(DebianFontsRefused, SymbolFontsHaveNoUnicode) {
  const struct {
    const char* path;
    int error;
  } refusals[] = {
      {"/usr/share/fonts/X11/misc/cursor.pcf.gz", TFX_ERROR_ENCODING},
      {"/usr/share/fonts/X11/75dpi/symb12.pcf.gz", TFX_ERROR_ENCODING},
      {"/usr/share/fonts/X11/100dpi/symb14.pcf.gz", TFX_ERROR_ENCODING},
  };
  int checked = 0;
  for (const auto& r : refusals) {
    // A font that is not installed is passed over, and the test is reported as skipped only if
    // none of the three was there.
    if (!Exists(r.path)) continue;
    int error = -1;
    FontPtr font = Parse(ReadFontFile(r.path), &error);
    EXPECT_TRUE(font == nullptr) << r.path;
    EXPECT_EQ(error, r.error) << r.path;
    ++checked;
  }
  if (checked == 0) GTEST_SKIP() << "none of the fonts: install xfonts-base and xfonts-75dpi";
}

// Unifont's PCF: 57,000 glyphs (more than a signed 16-bit count), the
// wide ones at their own width.
TEST(DebianFontsProportional, UnifontKeepsItsWideGlyphs) {
  const char* path = "/usr/share/fonts/X11/misc/unifont.pcf.gz";
  if (!Exists(path)) GTEST_SKIP() << path << " is missing: install xfonts-unifont";
  int error = -1;
  FontPtr font = Parse(ReadFontFile(path), &error);
  ASSERT_NE(font, nullptr) << error;
  EXPECT_GT(font->glyphCount, 50000u);
  EXPECT_EQ(tfx_font_height(font.get()), 16);
  for (const auto& [text, width] : {std::pair<std::string, int>{"A", 8}, {"\u4e2d", 16}, {"A\u4e2dA", 32}}) {
    const tfx_box box = tfx_measure(font.get(), TFX_FLAT, text.data(), text.size());
    EXPECT_LE(box.x + box.width, width) << text;
    EXPECT_GT(box.x + box.width, width - 4) << text;
  }
}

// cu12: 8,453 glyphs, two of them (U+24C4, U+24CF) 35 pixels wide, more
// than the rest; they draw at their width, and the font is not refused for
// them.
TEST(DebianFontsProportional, Cu12KeepsItsTwoWideGlyphs) {
  const char* path = "/usr/share/fonts/X11/misc/cu12.pcf.gz";
  if (!Exists(path)) GTEST_SKIP() << path << " is missing: install xfonts-base";
  int error = -1;
  FontPtr font = Parse(ReadFontFile(path), &error);
  ASSERT_NE(font, nullptr) << error;
  EXPECT_EQ(font->glyphCount, 8453u);
  // The ink's right edge from the pen's start, not the box's width, which would leave out blank
  // columns on the left.
  auto rightEdge = [&](const std::string& text) {
    const tfx_box box = tfx_measure(font.get(), TFX_FLAT, text.data(), text.size());
    return box.x + box.width;
  };
  for (const char* wide : {"\u24c4", "\u24cf"}) {
    // Subtracting the edge of "A" alone removes that letter's own width and leaves how far the
    // wide glyph moved the pen: if "A" ends at column 6, the pair has to end at 41.
    EXPECT_EQ(rightEdge(std::string(wide) + "A") - rightEdge("A"), 35) << wide << "'s advance";
  }
}

// Makes the parameter part of a test's name, which GoogleTest wants unique and made of letters,
// digits and underscores. 6x13.pcf.gz with "-p1 -u1 -l -L" becomes 6x13__p1__u1__l__L, and the
// same file as installed is 6x13.
std::string FontName(const testing::TestParamInfo<DebianFont>& info) {
  std::string name = info.param.path;
  name = name.substr(name.rfind('/') + 1);
  name = name.substr(0, name.find('.'));
  // spleen's 32x64 comes as a console font and as an X font.
  if (info.param.width == 32 && info.param.height == 64) name += std::strstr(info.param.path, ".psf") ? "_psf" : "_pcf";
  if (info.param.convert) name += std::string("_") + info.param.convert;
  // Runs last, so that it also replaces the hyphens and spaces that `convert` brought in.
  for (char& c : name) {
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

// Makes one test for each row of kDebianFonts, so a missing package skips its own fonts and leaves
// the others running.
INSTANTIATE_TEST_SUITE_P(Packages, DebianFonts, testing::ValuesIn(kDebianFonts), FontName);

}  // namespace
