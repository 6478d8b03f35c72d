// SPDX-License-Identifier: Zlib
#include "font_reference.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <sstream>

namespace {

using Bytes = std::vector<uint8_t>;

// Turns packed rows into one byte per pixel, 0 or 1, with the row padding left out. The top bit is
// the leftmost pixel: x = 10 is byte 1 of its row, shifted right by 5. The stride counts bytes.
std::vector<uint8_t> Unpack(const uint8_t* rows, int width, int height, int stride) {
  std::vector<uint8_t> pixels(size_t(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      pixels[size_t(y) * width + x] = (rows[size_t(y) * stride + x / 8] >> (7 - x % 8)) & 1;
  return pixels;
}

// An empty key is dropped, since a sequence marker followed at once by another marker or by the
// terminator leaves no characters to map.
void Map(ReferenceFont& font, const std::u32string& key, size_t glyph) {
  if (!key.empty()) font.unicode.emplace(key, glyph);
}

// Reading the height with at() first throws on a file shorter than four bytes, so the plain f[2]
// after it stays in range.
ReferenceFont Psf1(const Bytes& f) {
  ReferenceFont font;
  font.width = 8;
  font.height = f.at(3);
  size_t count = (f[2] & 1) ? 512 : 256;
  for (size_t g = 0; g < count; ++g)
    font.glyphs.push_back(Unpack(&f.at(4 + g * font.height), 8, font.height, 1));
  font.hasTable = f[2] & 6;
  size_t at = 4 + count * font.height;
  for (size_t g = 0; font.hasTable && g < count; ++g) {
    std::u32string sequence;
    bool inSequence = false;
    for (;;) {
      // 0xFFFF ends a glyph's list and 0xFFFE opens a sequence; values before the first 0xFFFE are
      // single characters. So 0041 FFFE 0041 0301 FFFF maps the glyph twice, from U+0041 alone and
      // from U+0041 U+0301 together.
      unsigned value = f.at(at) | f.at(at + 1) << 8;
      at += 2;
      if (value == 0xFFFF || value == 0xFFFE) {
        if (inSequence) Map(font, sequence, g);
        sequence.clear();
        if (value == 0xFFFF) break;
        inSequence = true;
      } else if (inSequence) {
        sequence += char32_t(value);
      } else {
        Map(font, std::u32string(1, char32_t(value)), g);
      }
    }
  }
  return font;
}

uint32_t Le32(const Bytes& f, size_t at) {
  // The top byte is widened to unsigned before its shift, as 0x80 or more shifted by 24 would not
  // fit an int.
  return f.at(at) | f.at(at + 1) << 8 | f.at(at + 2) << 16 | uint32_t(f.at(at + 3)) << 24;
}

// Glyphs start where the header's own length field says, each taking the stated size in bytes, and
// the Unicode table follows the last of them.
ReferenceFont Psf2(const Bytes& f) {
  ReferenceFont font;
  uint32_t header = Le32(f, 8), flags = Le32(f, 12), count = Le32(f, 16), size = Le32(f, 20);
  font.height = int(Le32(f, 24));
  font.width = int(Le32(f, 28));
  for (size_t g = 0; g < count; ++g)
    font.glyphs.push_back(Unpack(&f.at(header + g * size), font.width, font.height, (font.width + 7) / 8));
  font.hasTable = flags & 1;
  size_t at = header + size_t(count) * size;
  for (size_t g = 0; font.hasTable && g < count; ++g) {
    std::u32string sequence;
    bool inSequence = false;
    for (;;) {
      // The table is UTF-8, in which 0xFE and 0xFF never occur, so these two bytes can serve as
      // sequence marker and terminator. They have to be tested before the lead byte is decoded.
      uint8_t b = f.at(at);
      if (b == 0xFF || b == 0xFE) {
        ++at;
        if (inSequence) Map(font, sequence, g);
        sequence.clear();
        if (b == 0xFF) break;
        inSequence = true;
        continue;
      }
      int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
      // The mask keeps the lead byte's payload bits. For E2 94 80, extra is 2 and the mask 0x0F,
      // giving 2, then 0x94, then U+2500.
      char32_t c = extra ? (b & (0x3F >> extra)) : b;
      for (int i = 1; i <= extra; ++i) c = c << 6 | (f.at(at + i) & 0x3F);
      at += extra + 1;
      if (inSequence) sequence += c;
      else Map(font, std::u32string(1, c), g);
    }
  }
  return font;
}

// A PCF table's integers, in the byte order its format word says.
struct PcfReader {
  const Bytes& f;
  size_t at;
  bool bigEndian;
  uint32_t format;
  PcfReader(const Bytes& file, size_t offset) : f(file), at(offset) {
    // The format word is little-endian in every table; only what follows it takes the order given
    // by its bit 4.
    format = Le32(f, at);
    at += 4;
    bigEndian = format & 4;
  }
  uint32_t U32() {
    uint32_t v = bigEndian ? (uint32_t(f.at(at)) << 24 | f.at(at + 1) << 16 | f.at(at + 2) << 8 | f.at(at + 3))
                           : Le32(f, at);
    at += 4;
    return v;
  }
  int16_t S16() {
    uint16_t v = bigEndian ? uint16_t(f.at(at) << 8 | f.at(at + 1)) : uint16_t(f.at(at) | f.at(at + 1) << 8);
    at += 2;
    return int16_t(v);
  }
  uint8_t U8() { return f.at(at++); }
};

std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Finds the tables by type, then takes the charset from the properties, the line's height from the
// accelerators, the glyph boxes from the metrics, and last the bitmaps and the encoding. A table
// fetched with at() is required and throws if absent.
ReferenceFont Pcf(const Bytes& f) {
  ReferenceFont font;
  std::map<uint32_t, size_t> tables;
  uint32_t count = Le32(f, 4);
  // A directory entry is 16 bytes, with the type at its start and the table's file offset 12 bytes
  // in.
  for (uint32_t i = 0; i < count; ++i) tables[Le32(f, 8 + i * 16)] = Le32(f, 8 + i * 16 + 12);

  std::map<std::string, std::string> strings;
  std::map<std::string, int32_t> numbers;
  {
    PcfReader r(f, tables.at(1));
    uint32_t n = r.U32();
    struct Prop { uint32_t name; bool isString; uint32_t value; };
    // Records are gathered first because their names and string values are offsets into a pool
    // that lies after the last record.
    std::vector<Prop> props;
    for (uint32_t i = 0; i < n; ++i) {
      Prop p;
      p.name = r.U32();
      p.isString = r.U8();
      p.value = r.U32();
      props.push_back(p);
    }
    // A record is 9 bytes, so n of them overrun a 4-byte boundary by n % 4: three take 27 bytes
    // and need one of padding.
    r.at += (4 - n % 4) % 4;
    r.U32();
    size_t pool = r.at;
    auto text = [&](uint32_t offset) { return std::string(reinterpret_cast<const char*>(&f.at(pool + offset))); };
    for (const Prop& p : props) {
      if (p.isString) strings[text(p.name)] = text(p.value);
      else numbers[text(p.name)] = int32_t(p.value);
    }
  }
  // A missing property reads as an empty string here, which ends in the failure below rather than
  // an exception.
  std::string registry = Lower(strings["CHARSET_REGISTRY"]), encoding = strings["CHARSET_ENCODING"];
  bool latin1 = registry == "iso8859" && encoding == "1";
  if (registry != "iso10646" && !latin1) {
    font.failure = "registry " + registry + "-" + encoding;
    return font;
  }

  int ascent, descent;
  // Table 0x100 is preferred over table 2, and the font's ascent and descent properties serve only
  // when neither is there.
  size_t accelerators = tables.count(0x100) ? tables[0x100] : tables.count(2) ? tables[2] : 0;
  if (accelerators) {
    PcfReader r(f, accelerators);
    r.at += 8;
    ascent = int32_t(r.U32());
    descent = int32_t(r.U32());
  } else {
    ascent = numbers.at("FONT_ASCENT");
    descent = numbers.at("FONT_DESCENT");
  }

  struct Metric { int left, right, advance, up, down; };
  std::vector<Metric> metrics;
  {
    PcfReader r(f, tables.at(4));
    bool compressed = r.format & 0x100;
    int n = compressed ? r.S16() : int(r.U32());
    for (int i = 0; i < n; ++i) {
      Metric m;
      if (compressed) {
        // Compressed metrics are single bytes biased by 0x80, so 0x7F means -1. They lack the
        // attributes word that the uncompressed form has to step over.
        m.left = r.U8() - 0x80, m.right = r.U8() - 0x80, m.advance = r.U8() - 0x80;
        m.up = r.U8() - 0x80, m.down = r.U8() - 0x80;
      } else {
        m.left = r.S16(), m.right = r.S16(), m.advance = r.S16(), m.up = r.S16(), m.down = r.S16();
        r.S16();
      }
      metrics.push_back(m);
    }
  }
  font.height = ascent + descent;
  // The widest advance a cell can take (32); wider glyphs are cut to it.
  for (const Metric& m : metrics)
    if (m.advance <= 32) font.width = std::max(font.width, m.advance);

  PcfReader r(f, tables.at(8));
  uint32_t n = r.U32();
  std::vector<uint32_t> offsets;
  for (uint32_t i = 0; i < n; ++i) offsets.push_back(r.U32());
  // The table lists its bitmap size for each of the four row paddings; the low two format bits
  // pick the one that is stored.
  uint32_t sizes[4];
  for (uint32_t& s : sizes) s = r.U32();
  int pad = 1 << (r.format & 3), unit = 1 << ((r.format >> 4) & 3);
  bool msbBit = r.format & 8, msbByte = r.format & 4;
  // Into MSB-first bits and bytes, as the X server does it: bits reversed in
  // every byte, bytes reversed in every scan unit, over the whole table.
  Bytes data(f.begin() + long(r.at), f.begin() + long(r.at + sizes[r.format & 3]));
  if (!msbBit)
    for (uint8_t& b : data) {
      uint8_t o = 0;
      for (int i = 0; i < 8; ++i) o |= ((b >> i) & 1) << (7 - i);
      b = o;
    }
  // Bytes are swapped only where bit order and byte order differ, and a scan unit of one byte has
  // nothing to swap.
  if (msbBit != msbByte && unit > 1)
    for (size_t i = 0; i + unit <= data.size(); i += unit) std::reverse(data.begin() + long(i), data.begin() + long(i + unit));
  for (uint32_t g = 0; g < n; ++g) {
    const Metric& m = metrics.at(g);
    int w = m.right - m.left, h = m.up + m.down;
    // Rows are rounded up to whole padding units: with pad 4, a width of 32 takes 4 bytes and 33
    // takes 8.
    int stride = (w + 8 * pad - 1) / (8 * pad) * pad;
    // A glyph without ink is never looked up, as its offset may lie at the very end of the data.
    std::vector<uint8_t> ink = h > 0 && w > 0 ? Unpack(&data.at(offsets[g]), w, h, stride) : std::vector<uint8_t>();
    std::vector<uint8_t> cell(size_t(font.width) * font.height);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // The baseline is row ascent of the cell: with ascent 11 and up 9, the bitmap starts at
        // row 2. Ink outside the cell is cut.
        int cx = m.left + x, cy = ascent - m.up + y;
        if (ink[size_t(y) * w + x] && cx >= 0 && cx < font.width && cy >= 0 && cy < font.height)
          cell[size_t(cy) * font.width + cx] = 1;
      }
    font.glyphs.push_back(cell);
  }

  PcfReader e(f, tables.at(0x20));
  // The low byte's range comes before the high byte's, and the default character after them is
  // skipped.
  int min2 = e.S16(), max2 = e.S16(), min1 = e.S16(), max1 = e.S16();
  e.S16();
  font.hasTable = true;
  for (int b1 = min1; b1 <= max1; ++b1)
    for (int b2 = min2; b2 <= max2; ++b2) {
      // 0xFFFF marks a code without a glyph. Codes run row by row, so b1 = 0x25 and b2 = 0 is
      // U+2500.
      uint16_t glyph = uint16_t(e.S16());
      char32_t code = char32_t(b1 * 256 + b2);
      if (glyph != 0xFFFF && (!latin1 || code < 256)) Map(font, std::u32string(1, code), glyph);
    }
  return font;
}

ReferenceFont Bdf(const Bytes& f) {
  ReferenceFont font;
  std::istringstream in(std::string(f.begin(), f.end()));
  std::string line, registry, encoding;
  int ascent = 0, descent = 0;
  struct Glyph { int code = -1, advance = 0, w = 0, h = 0, x = 0, y = 0; std::vector<std::string> rows; };
  std::vector<Glyph> glyphs;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    // Takes the rest of the line without quotes and spaces, so that a quoted value compares equal
    // to a bare word.
    auto quoted = [&] {
      std::string rest;
      std::getline(words, rest);
      rest.erase(std::remove(rest.begin(), rest.end(), '"'), rest.end());
      rest.erase(std::remove(rest.begin(), rest.end(), ' '), rest.end());
      return rest;
    };
    if (key == "CHARSET_REGISTRY") registry = Lower(quoted());
    else if (key == "CHARSET_ENCODING") encoding = quoted();
    else if (key == "FONT_ASCENT") words >> ascent;
    else if (key == "FONT_DESCENT") words >> descent;
    else if (key == "STARTCHAR") glyphs.emplace_back();
    else if (key == "ENCODING") words >> glyphs.back().code;
    else if (key == "DWIDTH") words >> glyphs.back().advance;
    else if (key == "BBX") {
      Glyph& g = glyphs.back();
      words >> g.w >> g.h >> g.x >> g.y;
    } else if (key == "BITMAP") {
      Glyph& g = glyphs.back();
      // The bitmap rows are consumed here, so the keyword loop never sees them. Their number comes
      // from BBX, which has to precede BITMAP.
      for (int i = 0; i < g.h; ++i) {
        std::getline(in, line);
        g.rows.push_back(line);
      }
    }
  }
  bool latin1 = registry == "iso8859" && encoding == "1";
  if (registry != "iso10646" && !latin1) {
    font.failure = "registry " + registry + "-" + encoding;
    return font;
  }
  font.height = ascent + descent;
  font.hasTable = true;
  for (const Glyph& g : glyphs)
    if (g.advance <= 32) font.width = std::max(font.width, g.advance);
  for (const Glyph& g : glyphs) {
    // Unencoded glyphs are left out altogether, so glyph indices count only those kept, not the
    // file's STARTCHAR entries.
    if (g.code < 0 || (latin1 && g.code > 255)) continue;
    std::vector<uint8_t> cell(size_t(font.width) * font.height);
    for (int y = 0; y < g.h; ++y)
      for (int x = 0; x < g.w; ++x) {
        // Each hex digit holds four pixels, leftmost in its top bit: x = 5 is digit 1, shifted
        // right by 2.
        int nibble = std::stoi(g.rows[y].substr(x / 4, 1), nullptr, 16);
        // BBX gives the box's bottom relative to the baseline: ascent 11, y -2 and height 13 put
        // its first row at 0.
        int cx = g.x + x, cy = ascent - g.y - g.h + y;
        if ((nibble >> (3 - x % 4) & 1) && cx >= 0 && cx < font.width && cy >= 0 && cy < font.height)
          cell[size_t(cy) * font.width + cx] = 1;
      }
    // Mapped before the push, while the list's size is still the index this glyph will get.
    Map(font, std::u32string(1, char32_t(g.code)), font.glyphs.size());
    font.glyphs.push_back(cell);
  }
  return font;
}

}  // namespace

// A file that cannot be opened gives an empty vector.
std::vector<uint8_t> ReadFontFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  gzFile file = gzopen(path.c_str(), "rb");  // reads plain files as they are
  if (!file) return bytes;
  uint8_t buffer[65536];
  int got;
  while ((got = gzread(file, buffer, sizeof buffer)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
  gzclose(file);
  return bytes;
}

ReferenceFont DecodeReference(const std::vector<uint8_t>& file) {
  auto starts = [&](const char* s, size_t n) { return file.size() >= n && std::memcmp(file.data(), s, n) == 0; };
  if (starts("\x36\x04", 2)) return Psf1(file);
  if (starts("\x72\xb5\x4a\x86", 4)) return Psf2(file);
  // The literal is split because f and c are hex digits and would otherwise be read as part of the
  // \x01 escape.
  if (starts("\x01" "fcp", 4)) return Pcf(file);
  if (starts("STARTFONT", 9)) return Bdf(file);
  ReferenceFont none;
  none.failure = "no signature";
  return none;
}
