// SPDX-License-Identifier: Zlib
// Debian's own X fonts as the library loads them against FreeType's own
// PCF and BDF drivers' reading of the same files: every glyph's advance and
// every pixel, placed from the pen and the baseline, in every character set
// the fonts come in.

#include <gtest/gtest.h>

#include <iconv.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "fixtures.h"
#include "font_data.h"
#include "font_reference.h"
#include "freetype_reference.h"
#include "library_helpers.h"
#include "textfx/textfx.h"

namespace {

bool Exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

// Whether the glyph lights the pixel x columns right of the pen and y rows
// below the line's top.
bool Lit(const tfx_font& font, size_t glyph, int x, int y) {
  if (!font.metrics) {
    if (x < 0 || y < 0 || x >= font.width || y >= font.height) return false;
    return font.glyphs[(glyph * font.height + size_t(y)) * font.rowBytes + size_t(x) / 8] >> (7 - x % 8) & 1;
  }
  const GlyphMetrics& m = font.metrics[glyph];
  const int column = x - m.left, row = y - m.top;
  if (column < 0 || row < 0 || column >= m.width || row >= m.height) return false;
  return font.glyphs[m.offset + size_t(row) * m.stride + size_t(column) / 8] >> (7 - column % 8) & 1;
}

int Advance(const tfx_font& font, size_t glyph) { return font.metrics ? font.metrics[glyph].advance : font.width; }

// The glyph the font maps a single code point to, or -1.
long Mapped(const tfx_font& font, uint32_t code) {
  const FontMapping* end = font.map + font.mapCount;
  const FontMapping* at =
      std::lower_bound(font.map, end, code, [](const FontMapping& m, uint32_t c) { return m.first < c; });
  for (; at != end && at->first == code; ++at)
    if (at->extra == 0) return long(at->glyph);
  return -1;
}

// A font's own codes as code points, through iconv, written here from the
// sets' definitions: a double-byte set's codes are its two 7-bit bytes,
// which the set's EUC form takes with their top bits set.
class OwnCodes {
 public:
  OwnCodes(const char* low, const char* high, bool doubleByte) : doubleByte_(doubleByte) {
    low_ = iconv_open("UTF-32LE", low);
    high_ = iconv_open("UTF-32LE", high ? high : low);
  }
  ~OwnCodes() {
    iconv_close(low_);
    iconv_close(high_);
  }
  bool Ready() const { return low_ != iconv_t(-1) && high_ != iconv_t(-1); }
  // 0 where the set has no character for the code.
  uint32_t CodePoint(uint32_t code) const {
    char in[2];
    size_t length = 1;
    iconv_t converter = code < 0x80 ? low_ : high_;
    if (doubleByte_) {
      if (code < 0x80) return code;
      in[0] = char(code >> 8 | 0x80), in[1] = char((code & 0xFF) | 0x80), length = 2;
      converter = low_;
    } else {
      in[0] = char(code);
    }
    uint32_t out = 0;
    char* from = in;
    char* to = reinterpret_cast<char*>(&out);
    size_t room = 4;
    if (iconv(converter, &from, &length, &to, &room) == size_t(-1) || room != 0) return 0;
    return out;
  }

 private:
  bool doubleByte_;
  iconv_t low_, high_;
};

struct XFont {
  std::string path;
  const char* package;
  // iconv's names of the font's own codes (below 0x80, and from there);
  // null where FreeType gives code points itself.
  const char* low;
  const char* high;
  bool doubleByte;
  bool throughBdf;  // converted to BDF by pcf2bdf first
};

std::vector<XFont> XFonts() {
  const std::string misc = "/usr/share/fonts/X11/misc/";
  std::vector<XFont> fonts = {
      {"/usr/share/fonts/X11/75dpi/helvR12-ISO8859-1.pcf.gz", "xfonts-75dpi", nullptr, nullptr, false, false},
      {"/usr/share/fonts/X11/75dpi/helvR12-ISO8859-1.pcf.gz", "xfonts-75dpi", nullptr, nullptr, false, true},
      {"/usr/share/fonts/X11/75dpi/courBO14-ISO8859-1.pcf.gz", "xfonts-75dpi", nullptr, nullptr, false, false},
      {"/usr/share/fonts/X11/100dpi/timR24-ISO8859-1.pcf.gz", "xfonts-100dpi", nullptr, nullptr, false, false},
      {"/usr/share/fonts/X11/100dpi/helvBO18.pcf.gz", "xfonts-100dpi", nullptr, nullptr, false, false},
      {"/usr/share/fonts/X11/100dpi/ncenI14-ISO8859-1.pcf.gz", "xfonts-100dpi", nullptr, nullptr, false, false},
      {misc + "spleen-32x64.pcf.gz", "fonts-spleen", nullptr, nullptr, false, false},
      {misc + "unifont.pcf.gz", "xfonts-unifont", nullptr, nullptr, false, false},
      {misc + "10x20-KOI8-R.pcf.gz", "xfonts-base", "KOI8-R", nullptr, false, false},
      {misc + "7x14-JISX0201.1976-0.pcf.gz", "xfonts-base", "JIS_C6220-1969-RO", "SHIFT_JIS", false, false},
      {misc + "jiskan16.pcf.gz", "xfonts-base", "EUC-JP", nullptr, true, false},
      {misc + "k14.pcf.gz", "xfonts-base", "EUC-JP", nullptr, true, false},
      {misc + "hanglg16.pcf.gz", "xfonts-base", "EUC-KR", nullptr, true, false},
      {misc + "gb16st.pcf.gz", "xfonts-base", "EUC-CN", nullptr, true, false},
      {misc + "18x18ko.pcf.gz", "xfonts-base", nullptr, nullptr, false, false},
  };
  // iconv's names for ISO8859-N, made once for the whole run.
  static const char* const kIso8859[] = {"ISO-8859-2",  "ISO-8859-3",  "ISO-8859-4",  "ISO-8859-5", "ISO-8859-7",
                                         "ISO-8859-8",  "ISO-8859-9",  "ISO-8859-10", "ISO-8859-11", "ISO-8859-13",
                                         "ISO-8859-14", "ISO-8859-15", "ISO-8859-16"};
  for (const char* iso : kIso8859)
    fonts.push_back({misc + "9x15-ISO8859-" + (iso + 9) + ".pcf.gz", "xfonts-base", iso, nullptr, false, false});
  return fonts;
}

void PrintTo(const XFont& font, std::ostream* out) { *out << font.path << (font.throughBdf ? " through BDF" : ""); }

bool HaveTool(const char* name) {
  return system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

Bytes ThroughBdf(const Bytes& pcf) {
  ScratchFolder folder;
  folder.Write("in.pcf", pcf);
  const std::string command = "pcf2bdf -o '" + folder.File("in.bdf") + "' '" + folder.File("in.pcf") + "'";
  if (system(command.c_str()) != 0) return {};
  return ReadFontFile(folder.File("in.bdf"));
}

// Every glyph FreeType reads, by the code point its code stands for: mapped
// by the library, of the same advance, lighting the same pixels from the
// pen and the baseline.
void ExpectSameAsFreeType(const std::string& name, const tfx_font& font, const FreeTypeFont& reference,
                          const OwnCodes* codes) {
  ASSERT_EQ(reference.failure, "") << name;
  EXPECT_EQ(font.height, reference.ascent + reference.descent) << name;
  size_t compared = 0;
  for (const auto& [code, glyph] : reference.glyphs) {
    const uint32_t codePoint = codes ? codes->CodePoint(code) : code;
    if (codes && codePoint == 0) continue;
    const long ours = Mapped(font, codePoint);
    ASSERT_GE(ours, 0) << name << ": code " << std::hex << code << ", U+" << codePoint << " unmapped";
    ASSERT_EQ(Advance(font, size_t(ours)), glyph.advance) << name << ": U+" << std::hex << codePoint;
    // The union of both bitmaps' places, rows counted from the line's top.
    const int ftTop = reference.ascent - glyph.top;
    int left = glyph.left, right = glyph.left + glyph.width, top = ftTop, bottom = ftTop + glyph.height;
    if (font.metrics) {
      const GlyphMetrics& m = font.metrics[ours];
      left = std::min(left, int(m.left)), right = std::max(right, m.left + int(m.width));
      top = std::min(top, int(m.top)), bottom = std::max(bottom, m.top + int(m.height));
    }
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) {
        const int fx = x - glyph.left, fy = y - ftTop;
        const bool want = fx >= 0 && fy >= 0 && fx < glyph.width && fy < glyph.height &&
                          glyph.pixels[size_t(fy) * glyph.width + fx];
        ASSERT_EQ(Lit(font, size_t(ours), x, y), want)
            << name << ": U+" << std::hex << codePoint << std::dec << " at " << x << "," << y;
      }
    ++compared;
  }
  EXPECT_GT(compared, 0u) << name;
}

class XFontsAgainstFreeType : public testing::TestWithParam<XFont> {};

TEST_P(XFontsAgainstFreeType, ReadGlyphForGlyphAsFreeTypeReadsThem) {
  const XFont& x = GetParam();
  if (!Exists(x.path)) GTEST_SKIP() << x.path << " is missing: install " << x.package;
  Bytes file = ReadFontFile(x.path);
  ASSERT_FALSE(file.empty());
  if (x.throughBdf) {
    if (!HaveTool("pcf2bdf")) GTEST_SKIP() << "pcf2bdf is missing: install pcf2bdf";
    file = ThroughBdf(file);
    ASSERT_FALSE(file.empty());
  }
  int error = -1;
  FontPtr font(tfx_font_load(file.data(), file.size(), &error));
  ASSERT_TRUE(font) << x.path << ": " << tfx_error_text(error);
  const FreeTypeFont reference = ReadWithFreeType(file, 0);
  if (x.low) {
    EXPECT_FALSE(reference.unicode) << "FreeType gives the font's own codes";
    const OwnCodes codes(x.low, x.high, x.doubleByte);
    ASSERT_TRUE(codes.Ready()) << x.low;
    ExpectSameAsFreeType(x.path, *font, reference, &codes);
  } else {
    ASSERT_TRUE(reference.unicode);
    ExpectSameAsFreeType(x.path, *font, reference, nullptr);
  }
}

std::string FontName(const testing::TestParamInfo<XFont>& info) {
  std::string name = info.param.path.substr(info.param.path.rfind('/') + 1);
  name = name.substr(0, name.find(".pcf"));
  if (info.param.throughBdf) name += "_bdf";
  for (char& c : name)
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Debian, XFontsAgainstFreeType, testing::ValuesIn(XFonts()), FontName);

// Scalable fonts through the library's FreeType part against FreeType's
// own rendering at the same size: every character's advance and pixels,
// from outlines hinted for monochrome, or from a strike of that size.
TEST(FreeTypeFonts, ScalableFontsAsFreeTypeRendersThem) {
  if (!tfx_have_freetype()) GTEST_SKIP() << "the library was built without FreeType (libfreetype-dev)";
  const struct {
    const char* path;
    const char* package;
    int pixels;
  } fonts[] = {
      {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "fonts-dejavu-core", 24},
      {"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", "fonts-dejavu-core", 13},
      {"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", "fonts-liberation2", 16},
      {"/usr/share/fonts/truetype/liberation2/LiberationSerif-Italic.ttf", "fonts-liberation2", 20},
      {"/usr/share/fonts/truetype/terminus/TerminusTTF-4.46.0.ttf", "fonts-terminus", 16},
      {"/usr/share/fonts/truetype/terminus/TerminusTTF-4.46.0.ttf", "fonts-terminus", 17},
      {"/usr/share/fonts/opentype/spleen/spleen-16x32.otf", "fonts-spleen", 32},
  };
  int checked = 0;
  for (const auto& f : fonts) {
    if (!Exists(f.path)) continue;
    const Bytes file = ReadFileBytes(f.path);
    int error = -1;
    FontPtr font(tfx_font_load_sized(file.data(), file.size(), f.pixels, &error));
    ASSERT_TRUE(font) << f.path << ": " << tfx_error_text(error);
    ExpectSameAsFreeType(std::string(f.path) + " at " + std::to_string(f.pixels), *font,
                         ReadWithFreeType(file, f.pixels), nullptr);
    ++checked;
  }
  if (checked == 0) GTEST_SKIP() << "none of the fonts: install fonts-dejavu-core, fonts-liberation2, fonts-terminus";
}

// A font of bitmaps alone (an OTB that X's fonttosfnt makes of 6x13): its
// strike, as FreeType reads the PCF it came from; another size is refused
// with the sizes it has.
TEST(FreeTypeFonts, BitmapFontsTakeTheirStrikesAlone) {
  if (!tfx_have_freetype()) GTEST_SKIP() << "the library was built without FreeType (libfreetype-dev)";
  const char* path = "/usr/share/fonts/X11/misc/6x13.pcf.gz";
  if (!Exists(path)) GTEST_SKIP() << path << " is missing: install xfonts-base";
  if (!HaveTool("fonttosfnt")) GTEST_SKIP() << "fonttosfnt is missing: install xfonts-utils";
  const Bytes pcf = ReadFontFile(path);
  ScratchFolder folder;
  folder.Write("6x13.pcf", pcf);
  const std::string otb = folder.File("6x13.otb");
  ASSERT_EQ(system(("fonttosfnt -b -o '" + otb + "' '" + folder.File("6x13.pcf") + "'").c_str()), 0);
  const Bytes file = ReadFileBytes(otb);
  int sizes[4] = {};
  EXPECT_EQ(tfx_font_sizes(file.data(), file.size(), sizes, 4), 1);
  EXPECT_EQ(sizes[0], 13);
  FreeTypeFont reference = ReadWithFreeType(pcf, 0);
  reference.glyphs.erase(0);  // fonttosfnt leaves code 0 out
  for (int pixels : {13, 0}) {
    int error = -1;
    FontPtr font(tfx_font_load_sized(file.data(), file.size(), pixels, &error));
    ASSERT_TRUE(font) << pixels << ": " << tfx_error_text(error);
    ExpectSameAsFreeType("6x13.otb at " + std::to_string(pixels), *font, reference, nullptr);
  }
  for (int pixels : {12, 20, 257, -1}) {
    int error = -1;
    EXPECT_EQ(tfx_font_load_sized(file.data(), file.size(), pixels, &error), nullptr) << pixels;
    EXPECT_EQ(error, TFX_ERROR_SIZE) << pixels;
  }
  // A bitmap font of the library's own formats has its one size.
  int error = -1;
  FontPtr own(tfx_font_load_sized(pcf.data(), pcf.size(), 40, &error));
  ASSERT_TRUE(own) << tfx_error_text(error);
  EXPECT_EQ(tfx_font_height(own.get()), 13);
}

}  // namespace
