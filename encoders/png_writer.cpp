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

}  // namespace

size_t PngScratchBytes(uint32_t width, uint32_t height) { return (size_t{width} + 1) * height; }

size_t PngMostBytes(uint32_t width, uint32_t height) {
  // Signature, IHDR, a full PLTE, a one-byte tRNS, IDAT's frame, IEND.
  return 8 + 25 + (12 + 768) + 13 + 12 + ZlibMostBytes(PngScratchBytes(width, height)) + 12;
}

size_t WritePng(const IndexedPicture& picture, uint8_t* scratch, DeflateWorkspace* workspace, uint8_t* out,
                size_t capacity) {
  uint32_t colours[256];
  LoadPictureColours(picture, colours);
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
    unsigned same = transparent ? 1 : 0;
    while (same < count && colours[order[same]] != colours[i]) ++same;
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

  size_t at = 0;
  for (uint8_t b : kSignature) out[at++] = b;
  uint8_t* header = out + at + 8;
  PutBig32(header, picture.width);
  PutBig32(header + 4, picture.height);
  header[8] = static_cast<uint8_t>(depth);
  header[9] = 3;  // colour type: palette indices
  header[10] = 0;
  header[11] = 0;
  header[12] = 0;
  at += CloseChunk(out + at, "IHDR", 13);
  for (unsigned i = 0; i < count; ++i) {
    for (int c = 0; c < 3; ++c) out[at + 8 + 3 * i + c] = static_cast<uint8_t>(colours[order[i]] >> (16 - 8 * c));
  }
  at += CloseChunk(out + at, "PLTE", 3 * count);
  if (transparent) {
    out[at + 8] = 0;
    at += CloseChunk(out + at, "tRNS", 1);
  }
  size_t data = ZlibCompress(scratch, (rowBytes + 1) * picture.height, out + at + 8, capacity - at - 24, workspace);
  if (data == 0) return 0;
  at += CloseChunk(out + at, "IDAT", data);
  at += CloseChunk(out + at, "IEND", 0);
  return at;
}
