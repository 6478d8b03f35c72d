// SPDX-License-Identifier: Zlib
#include "png_writer.h"

namespace {

const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

void PutBig32(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value >> 24);
  at[1] = static_cast<uint8_t>(value >> 16);
  at[2] = static_cast<uint8_t>(value >> 8);
  at[3] = static_cast<uint8_t>(value);
}

// A chunk whose data already sits at out + 8: its length in front, its CRC
// (over the type and the data) behind. Returns the chunk's whole length.
size_t CloseChunk(uint8_t* out, const char* type, size_t length) {
  PutBig32(out, static_cast<uint32_t>(length));
  for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<uint8_t>(type[i]);
  PutBig32(out + 8 + length, UpdateCrc32(0, out + 4, length + 4));
  return length + 12;
}

size_t RowBytes(uint32_t width, unsigned depth) { return (size_t{width} * depth + 7) / 8; }

// The signature and the header of a picture of 8-bit samples.
size_t PutHeader(uint8_t* out, uint32_t width, uint32_t height, unsigned depth, unsigned colourType) {
  size_t at = 0;
  for (uint8_t b : kSignature) out[at++] = b;
  uint8_t* header = out + at + 8;
  PutBig32(header, width);
  PutBig32(header + 4, height);
  header[8] = static_cast<uint8_t>(depth);
  header[9] = static_cast<uint8_t>(colourType);
  header[10] = 0;
  header[11] = 0;
  header[12] = 0;
  return at + CloseChunk(out + at, "IHDR", 13);
}

// The image data (rows with their filter bytes) deflated into IDAT, then
// IEND; 0 when they do not fit.
size_t PutData(uint8_t* out, size_t at, const uint8_t* rows, size_t size, DeflateWorkspace* workspace,
               size_t capacity) {
  size_t data = ZlibCompress(rows, size, out + at + 8, capacity - at - 24, workspace);
  if (data == 0) return 0;
  at += CloseChunk(out + at, "IDAT", data);
  return at + CloseChunk(out + at, "IEND", 0);
}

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
    sum += value < 128 ? value : 256 - value;
  }
  return sum;
}

}  // namespace

size_t PngScratchBytes(uint32_t width, uint32_t height) { return (size_t{width} + 1) * height; }

size_t PngMostBytes(uint32_t width, uint32_t height) {
  // Signature, IHDR, a full PLTE, a one-byte tRNS, IDAT's frame, IEND.
  return 8 + 25 + (12 + 768) + 13 + 12 + ZlibMostBytes(PngScratchBytes(width, height)) + 12;
}

size_t WritePng(const IndexedCanvas& picture, uint8_t* scratch, DeflateWorkspace* workspace, uint8_t* out,
                size_t capacity) {
  bool used[256] = {};
  for (uint32_t y = 0; y < picture.height; ++y) {
    const uint8_t* row = picture.pixels + y * picture.stride;
    for (uint32_t x = 0; x < picture.width; ++x) used[row[x]] = true;
  }
  uint8_t entry[256];  // each used index's place in the file's palette
  uint8_t order[256];  // the indices in that order
  unsigned count = 0;
  bool transparent = picture.transparent >= 0 && used[picture.transparent];
  if (transparent) {
    entry[picture.transparent] = 0;
    order[count++] = static_cast<uint8_t>(picture.transparent);
  }
  // Indices of the same colour share an entry.
  for (unsigned i = 0; i < 256; ++i) {
    if (!used[i] || (transparent && static_cast<int>(i) == picture.transparent)) continue;
    const uint8_t* rgb = picture.rgb + 3 * i;
    unsigned same = transparent ? 1 : 0;
    while (same < count && !(picture.rgb[3 * order[same]] == rgb[0] && picture.rgb[3 * order[same] + 1] == rgb[1] &&
                             picture.rgb[3 * order[same] + 2] == rgb[2])) {
      ++same;
    }
    entry[i] = static_cast<uint8_t>(same);
    if (same == count) order[count++] = static_cast<uint8_t>(i);
  }
  // Everything but IDAT's data, which ZlibCompress checks itself.
  if (capacity < 8 + 25 + 12 + 3 * size_t{count} + (transparent ? 13 : 0) + 24) return 0;
  unsigned depth = count <= 2 ? 1 : count <= 4 ? 2 : count <= 16 ? 4 : 8;

  // Packing moves every byte to an offset no later than the one it came
  // from, so the rows may be packed over the picture itself.
  size_t rowBytes = RowBytes(picture.width, depth);
  for (uint32_t y = 0; y < picture.height; ++y) {
    const uint8_t* row = picture.pixels + y * picture.stride;
    uint8_t* packed = scratch + y * (rowBytes + 1);
    packed[0] = 0;
    unsigned perByte = 8 / depth;
    for (uint32_t x = 0; x < picture.width; x += perByte) {
      unsigned byte = 0;
      for (unsigned k = 0; k < perByte; ++k) {
        unsigned value = x + k < picture.width ? entry[row[x + k]] : 0;
        byte |= value << (8 - depth * (k + 1));
      }
      packed[1 + x / perByte] = static_cast<uint8_t>(byte);
    }
  }

  // Colour type 3: palette indices.
  size_t at = PutHeader(out, picture.width, picture.height, depth, 3);
  for (unsigned i = 0; i < count; ++i) {
    for (int c = 0; c < 3; ++c) out[at + 8 + 3 * i + c] = picture.rgb[3 * order[i] + c];
  }
  at += CloseChunk(out + at, "PLTE", 3 * count);
  if (transparent) {
    out[at + 8] = 0;
    at += CloseChunk(out + at, "tRNS", 1);
  }
  return PutData(out, at, scratch, (rowBytes + 1) * picture.height, workspace, capacity);
}

size_t RgbaPngScratchBytes(uint32_t width, uint32_t height) {
  return (4 * size_t{width} + 1) * height + 3 * 4 * size_t{width};
}

size_t RgbaPngMostBytes(uint32_t width, uint32_t height) {
  return 8 + 25 + 12 + ZlibMostBytes((4 * size_t{width} + 1) * height) + 12;
}

size_t WriteRgbaPng(const RgbaCanvas& picture, uint8_t* scratch, DeflateWorkspace* workspace, uint8_t* out,
                    size_t capacity) {
  if (capacity < 8 + 25 + 24) return 0;
  bool opaque = true;
  for (uint32_t y = 0; y < picture.height && opaque; ++y) {
    const uint8_t* row = picture.pixels + y * picture.stride;
    for (uint32_t x = 0; x < picture.width; ++x) opaque = opaque && row[4 * x + 3] == 255;
  }
  const unsigned bytesPerPixel = opaque ? 3 : 4;
  const size_t rowBytes = size_t{bytesPerPixel} * picture.width;
  // The rows without alpha are gathered in the last row's place, the one
  // before each being filtered, and each filter tried there too.
  uint8_t* const trial = scratch + (rowBytes + 1) * picture.height;
  uint8_t* const samples[2] = {trial + rowBytes, trial + 2 * rowBytes};
  for (uint32_t y = 0; y < picture.height; ++y) {
    const uint8_t* pixels = picture.pixels + y * picture.stride;
    uint8_t* row = samples[y & 1];
    const uint8_t* above = y > 0 ? samples[(y - 1) & 1] : nullptr;
    for (uint32_t x = 0; x < picture.width; ++x)
      for (unsigned c = 0; c < bytesPerPixel; ++c) row[x * bytesPerPixel + c] = pixels[4 * x + c];
    uint8_t* filtered = scratch + y * (rowBytes + 1);
    uint64_t best = UINT64_MAX;
    for (unsigned type = 0; type < 5; ++type) {
      const uint64_t sum = FilterRow(type, row, above, rowBytes, bytesPerPixel, trial);
      if (sum >= best) continue;
      best = sum;
      filtered[0] = static_cast<uint8_t>(type);
      for (size_t i = 0; i < rowBytes; ++i) filtered[1 + i] = trial[i];
    }
  }
  size_t at = PutHeader(out, picture.width, picture.height, 8, opaque ? 2 : 6);
  return PutData(out, at, scratch, (rowBytes + 1) * picture.height, workspace, capacity);
}
