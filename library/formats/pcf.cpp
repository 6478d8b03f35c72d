// SPDX-License-Identifier: Zlib
#include <string.h>

#include "charsets.h"
#include "font_builder.h"
#include "formats.h"
#include "text_lines.h"
#include "textfx/textfx.h"

namespace {

// Table types of the table of contents.
const uint32_t kProperties = 1u << 0;
const uint32_t kAccelerators = 1u << 1;
const uint32_t kMetrics = 1u << 2;
const uint32_t kBitmaps = 1u << 3;
const uint32_t kEncodings = 1u << 5;
const uint32_t kBdfAccelerators = 1u << 8;

// Each table's own format word: its byte order, bit order, glyph padding and
// scan unit, and whether its metrics are packed in bytes.
const uint32_t kMostSignificantByteFirst = 1u << 2;
const uint32_t kMostSignificantBitFirst = 1u << 3;
const uint32_t kCompressedMetrics = 0x100;
uint32_t GlyphPadBytes(uint32_t format) { return 1u << (format & 3); }
uint32_t ScanUnitBytes(uint32_t format) { return 1u << (format >> 4 & 3); }

const uint32_t kMaxTables = 64;
const long kMetricLimit = 1 << 16;
const uint16_t kNoGlyph = 0xFFFF;

struct Table {
  bool present = false;
  size_t offset = 0, size = 0;
};

// Reads integers of one table, in the byte order its first word, its
// format, says (least significant first where it has none, as the table of
// contents), and remembers a read past its end instead of making it (the
// value is then 0).
class TableReader {
 public:
  TableReader(const uint8_t* bytes, const Table& table, bool hasFormat = true)
      : bytes_(bytes + table.offset), size_(table.size) {
    if (!hasFormat) return;
    format = Read(4, false);
    bigEndian_ = format & kMostSignificantByteFirst;
  }
  uint32_t U32() { return Read(4, bigEndian_); }
  int32_t S32() { return static_cast<int32_t>(U32()); }
  int16_t S16() { return static_cast<int16_t>(Read(2, bigEndian_)); }
  uint8_t U8() { return static_cast<uint8_t>(Read(1, false)); }
  void Skip(size_t count) {
    if (size_ - at_ < count) overrun_ = true, at_ = size_;
    else at_ += count;
  }
  size_t Position() const { return at_; }
  size_t Left() const { return size_ - at_; }
  const uint8_t* Here() const { return bytes_ + at_; }
  bool Overrun() const { return overrun_; }

  uint32_t format = 0;

 private:
  uint32_t Read(size_t count, bool bigEndian) {
    if (size_ - at_ < count) {
      overrun_ = true;
      at_ = size_;
      return 0;
    }
    uint32_t value = 0;
    for (size_t i = 0; i < count; ++i) {
      const uint32_t byte = bytes_[at_ + i];
      value |= bigEndian ? byte << (8 * (count - 1 - i)) : byte << (8 * i);
    }
    at_ += count;
    return value;
  }

  const uint8_t* bytes_;
  size_t size_;
  size_t at_ = 0;
  bool bigEndian_ = false;
  bool overrun_ = false;
};

struct Properties {
  TextSpan registry{}, encoding{}, name{};
  bool haveAscent = false, haveDescent = false;
  long ascent = 0, descent = 0;
};

// A NUL-terminated string at offset in the string pool, or false.
bool PoolString(const uint8_t* pool, size_t poolSize, uint32_t offset, TextSpan* text) {
  if (offset >= poolSize) return false;
  const void* end = memchr(pool + offset, '\0', poolSize - offset);
  if (!end) return false;
  text->text = reinterpret_cast<const char*>(pool + offset);
  text->length = static_cast<size_t>(static_cast<const uint8_t*>(end) - (pool + offset));
  return true;
}

int ReadProperties(const uint8_t* bytes, const Table& table, Properties* properties) {
  TableReader reader(bytes, table);
  const uint32_t count = reader.U32();
  const size_t entryBytes = 9;
  if (reader.Overrun() || count > reader.Left() / entryBytes) return TFX_ERROR_TRUNCATED;
  const size_t entries = reader.Position();
  reader.Skip(count * entryBytes);
  if (count % 4) reader.Skip(4 - count % 4);
  const uint32_t poolSize = reader.U32();
  if (reader.Overrun() || poolSize > reader.Left()) return TFX_ERROR_TRUNCATED;
  const uint8_t* pool = reader.Here();

  TableReader entry(bytes, table);
  entry.Skip(entries - 4);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t nameOffset = entry.U32();
    const bool isString = entry.U8() != 0;
    const uint32_t value = entry.U32();
    TextSpan name, text{};
    if (!PoolString(pool, poolSize, nameOffset, &name)) return TFX_ERROR_MALFORMED;
    if (isString && !PoolString(pool, poolSize, value, &text)) return TFX_ERROR_MALFORMED;
    if (isString && SpanIs(name, "CHARSET_REGISTRY")) properties->registry = text;
    if (isString && SpanIs(name, "CHARSET_ENCODING")) properties->encoding = text;
    if (isString && SpanIs(name, "FONT")) properties->name = text;
    if (!isString && SpanIs(name, "FONT_ASCENT")) {
      properties->ascent = static_cast<int32_t>(value);
      properties->haveAscent = true;
    }
    if (!isString && SpanIs(name, "FONT_DESCENT")) {
      properties->descent = static_cast<int32_t>(value);
      properties->haveDescent = true;
    }
  }
  return TFX_OK;
}

struct Metric {
  int left, right, advance, ascent, descent;
};

// Integers of a table whose bounds are checked already, by index.
struct Array {
  const uint8_t* at;
  bool bigEndian;
  uint32_t U16(size_t i) const {
    const uint8_t* p = at + 2 * i;
    return bigEndian ? uint32_t{p[0]} << 8 | p[1] : uint32_t{p[1]} << 8 | p[0];
  }
  uint32_t U32(size_t i) const {
    const uint8_t* p = at + 4 * i;
    return bigEndian ? uint32_t{p[0]} << 24 | p[1] << 16 | p[2] << 8 | p[3]
                     : uint32_t{p[3]} << 24 | p[2] << 16 | p[1] << 8 | p[0];
  }
};

// Glyph g's metrics: five bytes each, less 0x80, where compressed; else six
// 16-bit numbers (the sixth its attributes).
Metric MetricOf(const Array& metrics, bool compressed, size_t g) {
  Metric m;
  if (compressed) {
    const uint8_t* p = metrics.at + 5 * g;
    m.left = p[0] - 0x80;
    m.right = p[1] - 0x80;
    m.advance = p[2] - 0x80;
    m.ascent = p[3] - 0x80;
    m.descent = p[4] - 0x80;
  } else {
    const size_t at = 6 * g;
    m.left = static_cast<int16_t>(metrics.U16(at));
    m.right = static_cast<int16_t>(metrics.U16(at + 1));
    m.advance = static_cast<int16_t>(metrics.U16(at + 2));
    m.ascent = static_cast<int16_t>(metrics.U16(at + 3));
    m.descent = static_cast<int16_t>(metrics.U16(at + 4));
  }
  return m;
}

// Each byte with its bits in the opposite order, for bitmaps whose first
// column is the least significant bit.
struct BitReversal {
  uint8_t entries[256];
  constexpr BitReversal() : entries() {
    for (unsigned n = 0; n < 256; ++n) {
      unsigned r = 0;
      for (unsigned b = 0; b < 8; ++b) r |= (n >> b & 1) << (7 - b);
      entries[n] = static_cast<uint8_t>(r);
    }
  }
};
constexpr BitReversal kReversed;

// The bitmap data as it is drawn: bytes in order, the first column in each
// byte's top bit. Where the byte and bit orders differ, the bytes of each
// scan unit are stored reversed (as the X server swaps them back); a last
// unit cut short by the data's end keeps its bytes where they are. Most
// fonts need neither change, and their data is copied as it is.
void CopyBitmaps(const uint8_t* data, size_t size, uint32_t format, uint8_t* out) {
  const size_t unit = ScanUnitBytes(format);
  const bool bitFirst = format & kMostSignificantBitFirst;
  const size_t swap = unit > 1 && bool(format & kMostSignificantByteFirst) != bitFirst ? unit - 1 : 0;
  if (swap == 0 && bitFirst) {
    memcpy(out, data, size);
    return;
  }
  for (size_t i = 0; i < size; ++i) {
    const size_t from = (i | swap) < size ? i ^ swap : i;
    out[i] = bitFirst ? data[from] : kReversed.entries[data[from]];
  }
}

// Clears the bits past width of each row of a glyph: a file may leave
// anything in its padding, and the drawing reads whole bytes.
void ClearPadding(uint8_t* rows, long width, long height, size_t stride) {
  if (width % 8 == 0) return;
  const uint8_t keep = static_cast<uint8_t>(0xFF00u >> (width % 8));
  uint8_t* last = rows + width / 8;
  for (long y = 0; y < height; ++y, last += stride) *last &= keep;
}

const size_t kMalformed = ~size_t{0};

// Whether the four glyph indices at indices are all "no glyph".
bool AllNoGlyph(const uint8_t* indices) {
  uint64_t four;
  memcpy(&four, indices, 8);
  return four == ~uint64_t{0};
}

// The first of count glyph indices from i on that may name a glyph, passing
// over "no glyph" (most of a Unicode font's table) eight and four at a time.
size_t SkipNoGlyphs(const uint8_t* indices, size_t i, size_t count) {
  while (count - i >= 8 && AllNoGlyph(indices + 2 * i) && AllNoGlyph(indices + 2 * i + 8)) i += 8;
  while (count - i >= 4 && AllNoGlyph(indices + 2 * i)) i += 4;
  return i;
}

// How many of count glyph indices (two bytes each, in the table's byte
// order) name a glyph, or kMalformed where one names a glyph past
// glyphCount.
template <bool kBigEndian>
size_t CountGlyphs(const uint8_t* indices, size_t count, long glyphCount) {
  size_t named = 0;
  bool beyond = false;
  for (size_t i = 0; i < count; ++i) {
    i = SkipNoGlyphs(indices, i, count);
    if (i == count) break;
    const uint32_t glyph = kBigEndian ? uint32_t{indices[2 * i]} << 8 | indices[2 * i + 1]
                                      : uint32_t{indices[2 * i + 1]} << 8 | indices[2 * i];
    const bool names = glyph != kNoGlyph;
    named += names;
    beyond |= names & (static_cast<long>(glyph) >= glyphCount);
  }
  return beyond ? kMalformed : named;
}

tfx_font* Refuse(int* error, int code) {
  *error = code;
  return nullptr;
}

long Min(long a, long b) { return a < b ? a : b; }

}  // namespace

tfx_font* ParsePcf(const uint8_t* bytes, size_t size, int* error) {
  if (size < 8) return Refuse(error, TFX_ERROR_TRUNCATED);
  Table whole;
  whole.offset = 4;
  whole.size = size - 4;
  TableReader contents(bytes, whole, false);
  const uint32_t tableCount = contents.U32();
  if (tableCount > kMaxTables) {
    return Refuse(error, TFX_ERROR_MALFORMED);
  }
  Table properties, accelerators, bdfAccelerators, metrics, bitmaps, encodings;
  for (uint32_t i = 0; i < tableCount; ++i) {
    const uint32_t type = contents.U32();
    contents.U32();  // the format, which the table repeats
    const uint32_t tableSize = contents.U32(), offset = contents.U32();
    if (contents.Overrun() || offset > size) return Refuse(error, TFX_ERROR_TRUNCATED);
    Table* table = type == kProperties       ? &properties
                   : type == kAccelerators    ? &accelerators
                   : type == kBdfAccelerators ? &bdfAccelerators
                   : type == kMetrics         ? &metrics
                   : type == kBitmaps         ? &bitmaps
                   : type == kEncodings       ? &encodings
                                              : nullptr;
    if (table && !table->present) {
      table->present = true;
      table->offset = offset;
      // X's own fonts give their last table a size that runs past the end of
      // the file (the accelerators' ink bounds that they lack): a table ends
      // at the file's end, and a read past it fails.
      table->size = tableSize < size - offset ? tableSize : size - offset;
    }
  }
  if (!properties.present || !metrics.present || !bitmaps.present || !encodings.present) {
    return Refuse(error, TFX_ERROR_MALFORMED);
  }

  Properties props;
  if (int failure = ReadProperties(bytes, properties, &props)) return Refuse(error, failure);
  TextSpan registry = props.registry, encoding = props.encoding;
  if (registry.length == 0) XlfdCharset(props.name, &registry, &encoding);
  CodeMap codeMap;
  if (!codeMap.Open(registry.text, registry.length, encoding.text, encoding.length)) {
    return Refuse(error, TFX_ERROR_ENCODING);
  }

  long ascent = props.ascent, descent = props.descent;
  const Table& accel = bdfAccelerators.present ? bdfAccelerators : accelerators;
  if (accel.present) {
    TableReader reader(bytes, accel);
    reader.Skip(8);  // the flags
    ascent = reader.S32();
    descent = reader.S32();
    if (reader.Overrun()) return Refuse(error, TFX_ERROR_TRUNCATED);
  } else if (!props.haveAscent || !props.haveDescent) {
    return Refuse(error, TFX_ERROR_MALFORMED);
  }
  // Bounded so that the sums below stay inside a 32-bit long.
  if (ascent < -kMetricLimit || ascent > kMetricLimit || descent < -kMetricLimit || descent > kMetricLimit) {
    return Refuse(error, TFX_ERROR_MALFORMED);
  }
  const long height = ascent + descent;
  if (height < 1 || height > static_cast<long>(kMaxGlyphSide)) {
    return Refuse(error, TFX_ERROR_CELL_SIZE);
  }

  TableReader metricReader(bytes, metrics);
  const bool compressed = (metricReader.format & ~0xFFu) == kCompressedMetrics;
  if (!compressed && (metricReader.format & ~0xFFu) != 0) {
    return Refuse(error, TFX_ERROR_MALFORMED);
  }
  // A compressed count is 16 bits without a sign: Unifont has 57,000 glyphs.
  const long glyphCount = compressed ? static_cast<uint16_t>(metricReader.S16()) : metricReader.S32();
  const size_t metricBytes = compressed ? 5 : 12;
  if (metricReader.Overrun() || glyphCount < 0 ||
      static_cast<size_t>(glyphCount) > metricReader.Left() / metricBytes) {
    return Refuse(error, glyphCount < 0 ? TFX_ERROR_MALFORMED : TFX_ERROR_TRUNCATED);
  }
  if (glyphCount == 0) return Refuse(error, TFX_ERROR_MALFORMED);
  const Array metricArray{metricReader.Here(), bool(metricReader.format & kMostSignificantByteFirst)};

  TableReader bitmapReader(bytes, bitmaps);
  const uint32_t bitmapFormat = bitmapReader.format;
  if (bitmapReader.U32() != static_cast<uint32_t>(glyphCount) || (bitmapFormat & ~0xFFu) != 0 ||
      ScanUnitBytes(bitmapFormat) > 4) {
    return Refuse(error, TFX_ERROR_MALFORMED);
  }
  const Array offsets{bitmapReader.Here(), bool(bitmapFormat & kMostSignificantByteFirst)};
  bitmapReader.Skip(static_cast<size_t>(glyphCount) * 4);
  uint32_t dataSizes[4];
  for (uint32_t& dataSize : dataSizes) dataSize = bitmapReader.U32();
  const uint32_t dataSize = dataSizes[bitmapFormat & 3];
  if (bitmapReader.Overrun() || dataSize > bitmapReader.Left()) return Refuse(error, TFX_ERROR_TRUNCATED);
  const uint8_t* const data = bitmapReader.Here();

  TableReader encodingReader(bytes, encodings);
  const long firstColumn = encodingReader.S16(), lastColumn = encodingReader.S16();
  const long firstRow = encodingReader.S16(), lastRow = encodingReader.S16();
  encodingReader.S16();  // the default character
  if (firstColumn < 0 || lastColumn > 255 || firstColumn > lastColumn || firstRow < 0 ||
      lastRow > 255 || firstRow > lastRow) {
    return Refuse(error, encodingReader.Overrun() ? TFX_ERROR_TRUNCATED : TFX_ERROR_MALFORMED);
  }
  const size_t columns = static_cast<size_t>(lastColumn - firstColumn + 1);
  const size_t codes = columns * static_cast<size_t>(lastRow - firstRow + 1);
  if (encodingReader.Left() / 2 < codes) return Refuse(error, TFX_ERROR_TRUNCATED);
  // The glyph of each code, row by row, all inside the table (checked just
  // above). "No glyph" reads the same in either byte order.
  const uint8_t* glyphIndices = encodingReader.Here();
  const bool indicesBigEndian = encodingReader.format & kMostSignificantByteFirst;
  auto glyphAt = [&](size_t i) -> uint16_t {
    const uint8_t* at = glyphIndices + 2 * i;
    return static_cast<uint16_t>(indicesBigEndian ? at[0] << 8 | at[1] : at[1] << 8 | at[0]);
  };
  // A set of single bytes has codes of row 0 only.
  const long lastMappedRow = Min(lastRow, static_cast<long>(codeMap.LastCode() >> 8));
  const size_t mappedCodes = lastMappedRow < firstRow ? 0 : static_cast<size_t>(lastMappedRow - firstRow + 1) * columns;
  const size_t mapped = indicesBigEndian ? CountGlyphs<true>(glyphIndices, mappedCodes, glyphCount)
                                         : CountGlyphs<false>(glyphIndices, mappedCodes, glyphCount);
  if (mapped == kMalformed) return Refuse(error, TFX_ERROR_MALFORMED);
  if (mapped == 0) {
    return Refuse(error, TFX_ERROR_MALFORMED);
  }

  FontBuilder builder;
  if (!StartPlacedFont(&builder, static_cast<unsigned>(height), static_cast<size_t>(glyphCount), dataSize,
                       mapped, 0, error)) {
    return nullptr;
  }
  CopyBitmaps(data, dataSize, bitmapFormat, builder.glyphs);
  const uint32_t pad = GlyphPadBytes(bitmapFormat) * 8;
  for (long g = 0; g < glyphCount; ++g) {
    const Metric m = MetricOf(metricArray, compressed, static_cast<size_t>(g));
    const size_t offset = offsets.U32(static_cast<size_t>(g));
    long inkWidth = m.right - m.left, inkHeight = m.ascent + m.descent;
    if (inkWidth <= 0 || inkHeight <= 0) inkWidth = inkHeight = 0;
    const size_t rowBytes = (static_cast<size_t>(inkWidth) + pad - 1) / pad * (pad / 8);
    if (inkWidth > 0 && (offset > dataSize || static_cast<size_t>(inkHeight) > (dataSize - offset) / rowBytes)) {
      AbandonFont(&builder);
      return Refuse(error, TFX_ERROR_MALFORMED);
    }
    if (!SetGlyph(&builder, static_cast<size_t>(g), m.left, ascent - m.ascent, inkWidth, inkHeight, m.advance,
                  inkWidth > 0 ? offset : 0, rowBytes ? rowBytes : 1)) {
      AbandonFont(&builder);
      return Refuse(error, TFX_ERROR_CELL_SIZE);
    }
    ClearPadding(builder.glyphs + offset, inkWidth, inkHeight, rowBytes);
  }
  for (size_t i = 0; i < mappedCodes; ++i) {
    i = SkipNoGlyphs(glyphIndices, i, mappedCodes);
    if (i == mappedCodes) break;
    if (glyphIndices[2 * i] == 0xFF && glyphIndices[2 * i + 1] == 0xFF) continue;
    const uint32_t code =
        static_cast<uint32_t>((firstRow + static_cast<long>(i / columns)) * 256 + firstColumn + static_cast<long>(i % columns));
    // A code its set has no character for keeps its glyph, unmapped.
    const uint32_t codePoint = codeMap.CodePoint(code);
    if (codePoint != kNoCodePoint) AddMapping(&builder, &codePoint, 1, glyphAt(i));
  }
  return FinishFont(&builder, error);
}
