// SPDX-License-Identifier: Zlib
#include "png_writer.h"

namespace {

const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// PNG stores its integers most significant byte first, whatever the machine's own order.
void PutBig32(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value >> 24);
  at[1] = static_cast<uint8_t>(value >> 16);
  at[2] = static_cast<uint8_t>(value >> 8);
  at[3] = static_cast<uint8_t>(value);
}

// A chunk whose data already sits at out + 8: its length in front, its CRC
// (over the type and the data) behind. Returns the chunk's whole length.
size_t CloseChunk(uint8_t* out, const char* type, size_t length, PngCrc32* crc = UpdateCrc32) {
  PutBig32(out, static_cast<uint32_t>(length));
  for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<uint8_t>(type[i]);
  // The CRC starts at out + 4 because it leaves out the length field; type and data must both be
  // in place by now.
  PutBig32(out + 8 + length, crc(0, out + 4, length + 4));
  // The 12 are four bytes each of length, type and CRC; callers add the result to their offset to
  // reach the next chunk.
  return length + 12;
}

// Rounds up to whole bytes, as each row starts on a byte: 5 pixels at 2 bits are 10 bits, so 2
// bytes.
size_t RowBytes(uint32_t width, unsigned depth) { return (size_t{width} * depth + 7) / 8; }

// Rounds up to a multiple of 8: 13 becomes 20, and clearing the low three bits leaves 16.
size_t Align8(size_t n) { return (n + 7) & ~size_t{7}; }

// Fits ZlibCompress to the compressor's function type; context is the workspace that OwnDeflate
// stored.
size_t CompressOwn(void* context, const uint8_t* input, size_t size, uint8_t* out, size_t capacity) {
  return ZlibCompress(input, size, out, capacity, static_cast<DeflateWorkspace*>(context));
}

size_t MostOwn(void*, size_t size) { return ZlibMostBytes(size); }

}  // namespace

// The null CRC function makes the writers fall back on UpdateCrc32. The workspace is only pointed
// to, so it must outlive the compressor.
PngCompressor OwnDeflate(DeflateWorkspace* workspace) { return {CompressOwn, MostOwn, workspace, nullptr}; }

// Sized for 8 bits a pixel plus the filter byte of each row; the smaller depths need no more than
// this.
size_t PngScratchBytes(uint32_t width, uint32_t height) { return (size_t{width} + 1) * height; }

// A bound that can be had before the colours are counted: it assumes 256 entries, transparency and
// unpacked rows.
size_t PngMostBytes(uint32_t width, uint32_t height, const PngCompressor& compressor) {
  // Signature, IHDR, a full PLTE, a one-byte tRNS, IDAT's frame, IEND.
  return 8 + 25 + (12 + 768) + 13 + 12 + compressor.mostBytes(compressor.context, PngScratchBytes(width, height)) +
         12;
}

// Gives each used index an entry and records in order which index supplied each entry's colour.
// Used indices 5 red, 9 blue and 12 red give entries 0, 1 and 0, with order 5, 9 and a count of 2.
// The entry of an unused index is left unset, so used must cover every pixel that is later packed.
void PlanUsedPalette(const bool used[256], const uint8_t* rgb, int transparentIndex, UsedPalette* palette) {
  unsigned count = 0;
  // The test for -1 comes first, so used is not read out of range. A transparent index that no
  // pixel has takes up no entry.
  const bool transparent = transparentIndex >= 0 && used[transparentIndex];
  if (transparent) {
    // Entry 0 is fixed for transparency, which lets WriteHead describe it with a tRNS chunk of one
    // byte.
    palette->entry[transparentIndex] = 0;
    palette->order[count++] = static_cast<uint8_t>(transparentIndex);
  }
  // Indices of the same colour share an entry.
  for (unsigned i = 0; i < 256; ++i) {
    if (!used[i] || (transparent && static_cast<int>(i) == transparentIndex)) continue;
    const uint8_t* colour = rgb + 3 * i;
    // The search skips entry 0 when that is transparent; otherwise an opaque pixel of the same
    // red, green and blue would turn transparent.
    unsigned same = transparent ? 1 : 0;
    while (same < count && !(rgb[3 * palette->order[same]] == colour[0] &&
                             rgb[3 * palette->order[same] + 1] == colour[1] &&
                             rgb[3 * palette->order[same] + 2] == colour[2])) {
      ++same;
    }
    palette->entry[i] = static_cast<uint8_t>(same);
    // Reaching count means no entry matched, so this index opens a new one. At most 256 indices
    // are used, so the entry number fits a byte.
    if (same == count) palette->order[count++] = static_cast<uint8_t>(i);
  }
  palette->count = count;
  palette->transparent = transparent;
}

// Only sets flags and clears none, so calls over several frames into the same array gather the
// colours of them all.
void NoteColours(const IndexedPicture& picture, bool used[256]) {
  for (uint32_t y = 0; y < picture.height; ++y) {
    const uint8_t* row = picture.pixels + y * picture.stride;
    for (uint32_t x = 0; x < picture.width; ++x) used[row[x]] = true;
  }
}

namespace {

// An indexed PNG has no depths but 1, 2, 4 and 8, so 5 colours already take 4 bits and 17 take 8.
unsigned DepthFor(unsigned count) { return count <= 2 ? 1 : count <= 4 ? 2 : count <= 16 ? 4 : 8; }

// Rows of width x height pixels from pixels (rows stride apart) as the
// palette's entries at depth bits, each after its filter-type byte, into
// scratch. Packing moves every byte to an offset no later than the one it
// came from, so the rows may be packed over the picture itself.
template <unsigned depth>
size_t PackRowsAt(const uint8_t* pixels, size_t stride, uint32_t width, uint32_t height, const uint8_t* entry,
                  uint8_t* scratch) {
  const size_t rowBytes = RowBytes(width, depth);
  const unsigned perByte = 8 / depth;
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* row = pixels + y * stride;
    uint8_t* packed = scratch + y * (rowBytes + 1);
    // Filter type 0, none; WritePng replaces it when it filters the rows itself.
    packed[0] = 0;
    for (uint32_t x = 0; x < width; x += perByte) {
      unsigned byte = 0;
      for (unsigned k = 0; k < perByte; ++k) {
        // Places past the right edge in a row's last byte are filled with 0 instead of reading
        // beyond the row.
        unsigned value = x + k < width ? entry[row[x + k]] : 0;
        // The leftmost pixel goes into the highest bits: at depth 2, the entries 1, 2, 3, 0 make
        // 0x6C.
        byte |= value << (8 - depth * (k + 1));
      }
      packed[1 + x / perByte] = static_cast<uint8_t>(byte);
    }
  }
  return (rowBytes + 1) * height;
}

// Each depth its own loop, the inner one unrolled: the terminal's kitty
// frames are packed many times a second.
size_t PackRows(const uint8_t* pixels, size_t stride, uint32_t width, uint32_t height, const uint8_t* entry,
                unsigned depth, uint8_t* scratch) {
  switch (depth) {
    case 1:
      return PackRowsAt<1>(pixels, stride, width, height, entry, scratch);
    case 2:
      return PackRowsAt<2>(pixels, stride, width, height, entry, scratch);
    case 4:
      return PackRowsAt<4>(pixels, stride, width, height, entry, scratch);
    default:
      return PackRowsAt<8>(pixels, stride, width, height, entry, scratch);
  }
}

// The signature, IHDR, PLTE and (with a transparent entry) tRNS: the most
// HeadBytes says.
size_t HeadBytes(unsigned count) { return 8 + 25 + 12 + 3 * size_t{count} + 13; }

size_t WriteHead(uint32_t width, uint32_t height, const UsedPalette& palette, const uint8_t* rgb, uint8_t* out) {
  size_t at = 0;
  for (uint8_t b : kSignature) out[at++] = b;
  // The data goes 8 bytes in, leaving room for the length and type that CloseChunk fills in
  // afterwards.
  uint8_t* header = out + at + 8;
  PutBig32(header, width);
  PutBig32(header + 4, height);
  header[8] = static_cast<uint8_t>(DepthFor(palette.count));
  header[9] = 3;  // colour type: palette indices
  // The three zeros are deflate compression, the standard set of row filters and no interlacing.
  header[10] = 0;
  header[11] = 0;
  header[12] = 0;
  at += CloseChunk(out + at, "IHDR", 13);
  for (unsigned i = 0; i < palette.count; ++i) {
    for (int c = 0; c < 3; ++c) out[at + 8 + 3 * i + c] = rgb[3 * palette.order[i] + c];
  }
  at += CloseChunk(out + at, "PLTE", 3 * palette.count);
  if (palette.transparent) {
    // Alpha 0 for entry 0; entries that tRNS does not reach are opaque.
    out[at + 8] = 0;
    at += CloseChunk(out + at, "tRNS", 1);
  }
  return at;
}

}  // namespace

size_t WritePng(const IndexedPicture& picture, uint8_t* scratch, const PngCompressor& compressor, uint8_t* out,
                size_t capacity, PngFilter filter) {
  // The pixels are gone through twice: the depth depends on how many colours there are, so they
  // are counted before any row is packed.
  bool used[256] = {};
  NoteColours(picture, used);
  UsedPalette palette;
  uint8_t widened[768];
  const uint8_t* rgb = EightBitColours(picture, widened);
  PlanUsedPalette(used, rgb, picture.transparent, &palette);
  // Everything but IDAT's data, which the compressor checks itself.
  if (capacity < HeadBytes(palette.count) + 24) return 0;
  const size_t packed = PackRows(picture.pixels, picture.stride, picture.width, picture.height, palette.entry,
                                 DepthFor(palette.count), scratch);
  // From the bottom up, so each row is taken from the one above as it was.
  if (filter == kPngFilterUp) {
    // Here rowBytes includes the filter byte, unlike in PackRowsAt. The test keeps a height of 0
    // from dividing by zero.
    const size_t rowBytes = packed / (picture.height > 0 ? picture.height : 1);
    for (uint32_t y = picture.height; y-- > 0;) {
      uint8_t* row = scratch + y * rowBytes;
      row[0] = 2;
      // The row above the first counts as zeros, so its bytes stay as they are and only its type
      // is set.
      if (y == 0) break;
      const uint8_t* above = row - rowBytes;
      // Starts at 1 to leave the type byte alone. The difference wraps modulo 256, 3 - 5 becoming
      // 254, and a decoder's addition wraps back.
      for (size_t i = 1; i < rowBytes; ++i) row[i] = static_cast<uint8_t>(row[i] - above[i]);
    }
  }
  size_t at = WriteHead(picture.width, picture.height, palette, rgb, out);
  // The 24 bytes kept back are the 12 of IDAT's own frame and the 12 of IEND. The capacity test
  // above keeps this subtraction from wrapping.
  size_t data = compressor.compress(compressor.context, scratch, packed, out + at + 8, capacity - at - 24);
  if (data == 0) return 0;
  at += CloseChunk(out + at, "IDAT", data, compressor.crc32 ? compressor.crc32 : UpdateCrc32);
  at += CloseChunk(out + at, "IEND", 0);
  return at;
}

namespace {

// One piece of the zlib stream as an IDAT chunk.
void WriteIdat(const uint8_t* bytes, size_t count, void* context) {
  const PngStream& stream = *static_cast<PngStream*>(context);
  uint8_t head[8];
  PutBig32(head, static_cast<uint32_t>(count));
  for (int i = 0; i < 4; ++i) head[4 + i] = static_cast<uint8_t>("IDAT"[i]);
  uint8_t crc[4];
  // The type and the piece lie in separate memory, so the CRC of the first is carried on over the
  // second, giving the same value as one pass over both.
  PutBig32(crc, UpdateCrc32(UpdateCrc32(0, head + 4, 4), bytes, count));
  stream.sink(head, 8, stream.context);
  stream.sink(bytes, count, stream.context);
  stream.sink(crc, 4, stream.context);
}

// Hands the gathered rows to the compressor, which passes its output to WriteIdat. Once failed is
// set the compressor is not called again, and fill goes back to 0 either way.
bool FlushPiece(PngStream* s, bool last) {
  if (!s->failed && !s->compressor.piece(s->compressor.context, s->buffer, s->fill, last, WriteIdat, s)) {
    s->failed = true;
  }
  s->fill = 0;
  return !s->failed;
}

}  // namespace

// Large enough for one unpacked row even when that exceeds kPngPieceBytes, and no larger than the
// whole picture needs.
size_t PngStreamScratchBytes(uint32_t width, uint32_t height) {
  const size_t row = size_t{width} + 1, piece = kPngPieceBytes > row ? kPngPieceBytes : row;
  return piece < row * height ? piece : row * height;
}

void PngStreamBegin(PngStream* stream, uint32_t width, uint32_t height, const UsedPalette& palette,
                    const uint8_t* rgb, const PngPieceCompressor& compressor, void* scratch, ByteSink sink,
                    void* context) {
  PngStream& s = *stream;
  // Copied, so the caller's palette need not outlive this call; rgb is read only for the header
  // below.
  s.palette = palette;
  s.depth = DepthFor(palette.count);
  s.rowBytes = RowBytes(width, s.depth) + 1;
  s.buffer = static_cast<uint8_t*>(scratch);
  // Rounded down to whole packed rows, so that no row is split between pieces: 1000 bytes with
  // rows of 321 would count as 963.
  s.capacity = PngStreamScratchBytes(width, height) / s.rowBytes * s.rowBytes;
  s.fill = 0;
  s.width = width;
  s.rowsLeft = height;
  s.compressor = compressor;
  s.sink = sink;
  s.context = context;
  s.failed = false;
  uint8_t head[8 + 25 + 12 + 768 + 13];
  sink(head, WriteHead(width, height, palette, rgb, head), context);
}

bool PngStreamRows(PngStream* stream, const uint8_t* pixels, size_t stride, uint32_t count) {
  PngStream& s = *stream;
  // Rows beyond the picture's height are ignored.
  for (uint32_t y = 0; y < count && s.rowsLeft > 0; ++y, --s.rowsLeft) {
    PackRows(pixels + y * stride, stride, s.width, 1, s.palette.entry, s.depth, s.buffer + s.fill);
    s.fill += s.rowBytes;
    // rowsLeft still counts the row just packed, so the picture's last row is not flushed here but
    // kept for the piece marked last. With room for 3 rows, a picture of 7 goes out as 3, 3 and 1,
    // and one of 6 as 3 and 3.
    if (s.rowsLeft > 1 && s.fill + s.rowBytes > s.capacity && !FlushPiece(&s, false)) return false;
  }
  // FlushPiece empties the buffer, so a further call after the end finds fill at 0 and writes no
  // second IEND.
  if (s.rowsLeft == 0 && s.fill > 0) {
    if (!FlushPiece(&s, true)) return false;
    uint8_t end[12];
    s.sink(end, CloseChunk(end, "IEND", 0), s.context);
  }
  return !s.failed;
}

namespace {

// Picks whichever of left a, above b and upper left c is nearest to a + b - c. For 10, 20 and 12
// the estimate is 18, at distances 8, 2 and 6, so 20 is returned. Ties must go to a, then b, since
// decoders repeat the same choice.
unsigned Paeth(unsigned a, unsigned b, unsigned c) {
  const int p = static_cast<int>(a + b) - static_cast<int>(c);
  const int pa = p > static_cast<int>(a) ? p - static_cast<int>(a) : static_cast<int>(a) - p;
  const int pb = p > static_cast<int>(b) ? p - static_cast<int>(b) : static_cast<int>(b) - p;
  const int pc = p > static_cast<int>(c) ? p - static_cast<int>(c) : static_cast<int>(c) - p;
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// One row of bytesPerPixel-byte pixels filtered by type into out, and the
// sum of the result's bytes taken as signed.
uint64_t FilterRow(unsigned type, const uint8_t* row, const uint8_t* above, size_t bytes, unsigned bytesPerPixel,
                   uint8_t* out) {
  uint64_t sum = 0;
  for (size_t i = 0; i < bytes; ++i) {
    // Neighbours come from unfiltered samples, and those outside the picture count as 0.
    const unsigned a = i >= bytesPerPixel ? row[i - bytesPerPixel] : 0;
    const unsigned b = above ? above[i] : 0;
    const unsigned c = above && i >= bytesPerPixel ? above[i - bytesPerPixel] : 0;
    unsigned predicted = 0;
    if (type == 1) predicted = a;
    if (type == 2) predicted = b;
    if (type == 3) predicted = (a + b) / 2;
    if (type == 4) predicted = Paeth(a, b, c);
    const uint8_t value = static_cast<uint8_t>(row[i] - predicted);
    out[i] = value;
    // A byte of 254 stands for -2 and adds 2. WriteRgbaPng takes a small sum as a sign that the
    // row will compress well.
    sum += value < 128 ? value : 256 - value;
  }
  return sum;
}

}  // namespace

size_t RgbaPngScratchBytes(uint32_t width, uint32_t height) {
  // The filtered rows at four bytes a pixel, then three rows without filter bytes: the trial and
  // the two sample rows that WriteRgbaPng places there.
  return (4 * size_t{width} + 1) * height + 3 * 4 * size_t{width};
}

size_t RgbaPngMostBytes(uint32_t width, uint32_t height, const PngCompressor& compressor) {
  return 8 + 25 + 12 + compressor.mostBytes(compressor.context, (4 * size_t{width} + 1) * height) + 12;
}

size_t WriteRgbaPng(const RgbaPicture& picture, uint8_t* scratch, const PngCompressor& compressor, uint8_t* out,
                    size_t capacity) {
  // Signature, IHDR and the frames of IDAT and IEND; with less, the capacity passed to the
  // compressor below would wrap.
  if (capacity < 8 + 25 + 24) return 0;
  // When every alpha is 255 the channel is dropped and the file is RGB; one other value keeps all
  // four channels.
  bool opaque = true;
  for (uint32_t y = 0; y < picture.height && opaque; ++y) {
    const uint8_t* row = picture.pixels + y * picture.stride;
    for (uint32_t x = 0; x < picture.width; ++x) opaque = opaque && row[4 * x + 3] == 255;
  }
  const unsigned bytesPerPixel = opaque ? 3 : 4;
  const size_t rowBytes = size_t{bytesPerPixel} * picture.width;
  // Past the filtered rows: each filter's trial, and the samples of the
  // row and of the one above it.
  uint8_t* const trial = scratch + (rowBytes + 1) * picture.height;
  uint8_t* const samples[2] = {trial + rowBytes, trial + 2 * rowBytes};
  for (uint32_t y = 0; y < picture.height; ++y) {
    const uint8_t* pixels = picture.pixels + y * picture.stride;
    // The two sample rows take turns, so the row above is still there unfiltered when this one is
    // predicted from it.
    uint8_t* row = samples[y & 1];
    const uint8_t* above = y > 0 ? samples[(y - 1) & 1] : nullptr;
    for (uint32_t x = 0; x < picture.width; ++x)
      for (unsigned c = 0; c < bytesPerPixel; ++c) row[x * bytesPerPixel + c] = pixels[4 * x + c];
    uint8_t* filtered = scratch + y * (rowBytes + 1);
    uint64_t best = UINT64_MAX;
    for (unsigned type = 0; type < 5; ++type) {
      const uint64_t sum = FilterRow(type, row, above, rowBytes, bytesPerPixel, trial);
      // Type 0 beats the starting maximum, so each row gets a filter; on a tie the lower type
      // stays.
      if (sum >= best) continue;
      best = sum;
      filtered[0] = static_cast<uint8_t>(type);
      for (size_t i = 0; i < rowBytes; ++i) filtered[1 + i] = trial[i];
    }
  }
  size_t at = 0;
  for (uint8_t b : kSignature) out[at++] = b;
  uint8_t* header = out + at + 8;
  PutBig32(header, picture.width);
  PutBig32(header + 4, picture.height);
  header[8] = 8;
  header[9] = opaque ? 2 : 6;  // colour type: RGB, or RGBA
  header[10] = 0;
  header[11] = 0;
  header[12] = 0;
  at += CloseChunk(out + at, "IHDR", 13);
  const size_t size = (rowBytes + 1) * picture.height;
  size_t data = compressor.compress(compressor.context, scratch, size, out + at + 8, capacity - at - 24);
  if (data == 0) return 0;
  at += CloseChunk(out + at, "IDAT", data, compressor.crc32 ? compressor.crc32 : UpdateCrc32);
  at += CloseChunk(out + at, "IEND", 0);
  return at;
}

size_t ApngWorkspaceBytes(uint32_t width, uint32_t height) {
  const size_t packed = PngScratchBytes(width, height);
  // The same four areas in the same order as ApngBegin lays them out; a change to one must be made
  // in both. The 16 extra bytes hold a chunk's 12 of framing and the sequence number of fdAT.
  return Align8(sizeof(DeflateWorkspace)) + Align8(size_t{width} * height) + Align8(packed) +
         Align8(ZlibMostBytes(packed) + 16);
}

bool ApngBegin(ApngWriter* w, uint32_t width, uint32_t height, const UsedPalette* palette, const uint8_t* rgb,
               uint32_t frames, bool loop, void* workspace, PngWrite* write, void* context) {
  uint8_t* at = static_cast<uint8_t*>(workspace);
  const size_t packed = PngScratchBytes(width, height);
  w->width = width;
  w->height = height;
  w->palette = palette;
  w->deflate = reinterpret_cast<DeflateWorkspace*>(at);
  at += Align8(sizeof(DeflateWorkspace));
  w->shown = at;
  at += Align8(size_t{width} * height);
  w->packed = at;
  at += Align8(packed);
  w->chunk = at;
  w->chunkCapacity = ZlibMostBytes(packed) + 16;
  w->write = write;
  w->context = context;
  w->sequence = 0;
  w->frames = 0;
  // The last 20 bytes are for acTL: 8 of data and 12 of framing.
  uint8_t head[8 + 25 + 12 + 768 + 13 + 20];
  size_t length = WriteHead(width, height, *palette, rgb, head);
  // The number of frames is written before any of them, so the caller must add exactly that many.
  PutBig32(head + length + 8, frames);
  // A play count of 0 means without end.
  PutBig32(head + length + 12, loop ? 0 : 1);
  length += CloseChunk(head + length, "acTL", 8);
  w->failed = !write(context, head, length);
  return !w->failed;
}

bool ApngAddFrame(ApngWriter* w, const IndexedPicture& frame, uint32_t delayNumerator, uint32_t delayDenominator) {
  if (w->failed) return false;
  const uint8_t* entry = w->palette->entry;
  const bool first = w->frames++ == 0;
  // The rectangle that changed: the whole picture first.
  uint32_t left = 0, top = 0, right = w->width, bottom = w->height;
  if (!first) {
    // An inside-out rectangle, which the first changed pixel sets on all four sides. Changes at
    // (3, 5) and (7, 2) end as left 3, top 2, right 8 and bottom 6, which is 5 x 4 pixels.
    left = w->width, top = w->height, right = 0, bottom = 0;
    for (uint32_t y = 0; y < w->height; ++y) {
      const uint8_t* row = frame.pixels + y * frame.stride;
      const uint8_t* shown = w->shown + size_t{y} * w->width;
      for (uint32_t x = 0; x < w->width; ++x) {
        // Entries are compared, not indices, so a pixel that changes to another index of the same
        // colour does not count as changed.
        if (entry[row[x]] == shown[x]) continue;
        if (x < left) left = x;
        if (x >= right) right = x + 1;
        if (y < top) top = y;
        if (y >= bottom) bottom = y + 1;
      }
    }
    // Nothing changed, but a frame may not be empty and this one's delay and place in the count
    // still matter, so one unchanged pixel is sent.
    if (left >= right) left = 0, top = 0, right = 1, bottom = 1;
  }
  for (uint32_t y = top; y < bottom; ++y) {
    const uint8_t* row = frame.pixels + y * frame.stride;
    uint8_t* shown = w->shown + size_t{y} * w->width;
    // Pixels outside the rectangle already agree, so shown now holds the whole frame for the next
    // comparison. The first frame fills all of it.
    for (uint32_t x = left; x < right; ++x) shown[x] = entry[row[x]];
  }
  // The frame's control: its place, its delay, left in place after it
  // (dispose_op 0) and its pixels replacing those under it (blend_op 0).
  uint8_t control[12 + 26];
  // One counter serves fcTL and fdAT alike: the first frame's control takes 0, the second's
  // control 1 and its data 2.
  PutBig32(control + 8, w->sequence++);
  PutBig32(control + 12, right - left);
  PutBig32(control + 16, bottom - top);
  PutBig32(control + 20, left);
  PutBig32(control + 24, top);
  control[28] = static_cast<uint8_t>(delayNumerator >> 8);
  control[29] = static_cast<uint8_t>(delayNumerator);
  control[30] = static_cast<uint8_t>(delayDenominator >> 8);
  control[31] = static_cast<uint8_t>(delayDenominator);
  control[32] = 0;
  control[33] = 0;
  CloseChunk(control, "fcTL", 26);
  if (!w->write(w->context, control, sizeof control)) return !(w->failed = true);
  // The rectangle is packed at the depth of the whole palette, since the one IHDR sets the depth
  // for all frames.
  const size_t packed = PackRows(frame.pixels + top * frame.stride + left, frame.stride, right - left, bottom - top,
                                 entry, DepthFor(w->palette->count), w->packed);
  // The first frame is the picture's own IDAT; the others are fdAT, their
  // data after a sequence number.
  const size_t skip = first ? 0 : 4;
  // What is left after framing and sequence number is at least ZlibMostBytes of a whole unpacked
  // picture.
  const size_t data = ZlibCompress(w->packed, packed, w->chunk + 8 + skip, w->chunkCapacity - 12 - skip, w->deflate);
  if (data == 0) return !(w->failed = true);
  if (!first) PutBig32(w->chunk + 8, w->sequence++);
  const size_t length = CloseChunk(w->chunk, first ? "IDAT" : "fdAT", data + skip);
  if (!w->write(w->context, w->chunk, length)) w->failed = true;
  return !w->failed;
}

bool ApngFinish(ApngWriter* w) {
  uint8_t end[12];
  CloseChunk(end, "IEND", 0);
  // After a failure no trailer is written, and the result reports errors from earlier calls too.
  if (!w->failed && !w->write(w->context, end, sizeof end)) w->failed = true;
  return !w->failed;
}
