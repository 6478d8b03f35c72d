// SPDX-License-Identifier: Zlib
#pragma once

// Indexed PNG files, and animated ones (APNG), from pictures of palette
// indices, and truecolour ones from RGBA pictures of more colours. Indexed: a palette of only
// the colours the picture uses, each once, in the order of their first
// indices (the transparent one first, so its tRNS chunk is one byte),
// packed at the smallest bit depth that holds them (1, 2, 4 or 8), and the
// rows deflated by the compressor the caller names. No other chunks.
// Allocates nothing.

#include <stddef.h>
#include <stdint.h>

#include "byte_sink.h"
#include "deflate.h"
#include "picture.h"


// What makes the zlib stream of the filtered rows. compress writes the
// stream of size bytes of input into out and returns its length, or 0 when
// it does not fit in capacity (never with capacity >= mostBytes(size)).
// Different compressors make different bytes of the same pixels.
typedef uint32_t PngCrc32(uint32_t crc, const uint8_t* bytes, size_t count);
struct PngCompressor {
  size_t (*compress)(void* context, const uint8_t* input, size_t size, uint8_t* out, size_t capacity);
  size_t (*mostBytes)(void* context, size_t size);
  void* context;
  // The library's own CRC-32 for the compressed chunk, faster than
  // deflate.h's a byte at a time; null for that one.
  PngCrc32* crc32;
};

// Our own deflate (deflate.h) over the workspace, which the caller owns:
// the same bytes on every machine and in WebAssembly.
PngCompressor OwnDeflate(DeflateWorkspace* workspace);

// How each row is filtered before it is deflated. A palette index is no
// sample value for a filter to predict: unfiltered rows deflate smallest,
// even over a backdrop that shades from row to row ("up" makes the files
// 1-27 % larger: bench/compression_bench), so the command writes them so.
// The other stays for the measurement.
enum PngFilter { kPngFilterNone, kPngFilterUp };

// The filtered rows at 8 bits a pixel, with their filter-type bytes: the
// most the scratch space of WritePng needs.
size_t PngScratchBytes(uint32_t width, uint32_t height);

// The largest file WritePng can make of a picture of this size.
size_t PngMostBytes(uint32_t width, uint32_t height, const PngCompressor& compressor);

// Writes the PNG file of a picture (each side 1 to 2^30, at most 2^30
// pixels in all) into out and returns its length; 0 when it does not
// fit in capacity (never with capacity >= PngMostBytes).
// scratch: PngScratchBytes bytes. It may be the picture's own buffer when
// the picture's rows are width + 1 bytes apart and start one byte into it
// (pixels == scratch + 1, stride == width + 1): the rows are then packed in
// place and the picture is lost.
size_t WritePng(const IndexedPicture& picture, uint8_t* scratch, const PngCompressor& compressor, uint8_t* out,
                size_t capacity, PngFilter filter = kPngFilterNone);

// The filtered rows at 4 bytes a pixel with their filter-type bytes, and
// three rows more: the scratch space of WriteRgbaPng.
size_t RgbaPngScratchBytes(uint32_t width, uint32_t height);

// The largest file WriteRgbaPng can make of a picture of this size.
size_t RgbaPngMostBytes(uint32_t width, uint32_t height, const PngCompressor& compressor);

// Writes a truecolour PNG file, for pictures of more colours than a palette
// holds: colour type 2 (8-bit RGB) where every pixel is opaque, else 6
// (RGBA); each row filtered by whichever of PNG's five filters makes the
// smallest sum of its bytes taken as signed (libpng's own heuristic: these
// are samples, which the filters predict); one IDAT chunk, no others.
// scratch (RgbaPngScratchBytes) must not overlap the picture. Returns the
// file's length; 0 when it does not fit in capacity (never with capacity >=
// RgbaPngMostBytes).
size_t WriteRgbaPng(const RgbaPicture& picture, uint8_t* scratch, const PngCompressor& compressor, uint8_t* out,
                    size_t capacity);

// The palette of a PNG or GIF file made of pictures that use the indices
// marked in used: only those colours, each once, in the order of their
// first indices, the transparent index first.
struct UsedPalette {
  uint8_t entry[256];  // each used index's place in the file's palette
  uint8_t order[256];  // the indices in that order, count of them
  unsigned count;
  bool transparent;    // whether entry 0 is the transparent index
};
// Indices of one colour (rgb: 256 entries of red, green, blue) share an
// entry; transparentIndex is -1 for none.
void PlanUsedPalette(const bool used[256], const uint8_t* rgb, int transparentIndex, UsedPalette* palette);

// Marks in used the indices the picture shows.
void NoteColours(const IndexedPicture& picture, bool used[256]);

// A PNG written a band of rows at a time, so that no more of the picture
// than a band need be drawn: the same file as WritePng's of the whole
// picture but for the compressor's bytes. The rows go to a compressor that
// makes one zlib stream in pieces (PngPieceCompressor), each piece's bytes
// an IDAT chunk of their own, and the file's bytes to sink as they are
// made.
struct PngPieceCompressor {
  // Deflates size bytes, the rows after those of the pieces before (last
  // set for the last piece, which ends the stream), handing the stream's
  // bytes to sink; false when it has no memory for them.
  bool (*piece)(void* context, const uint8_t* input, size_t size, bool last, ByteSink sink, void* sinkContext);
  void* context;
};

// How many bytes of rows a piece takes: whole rows up to this, or one row
// where a row is longer.
const size_t kPngPieceBytes = size_t{2} << 20;

struct PngStream {
  UsedPalette palette;
  unsigned depth;
  size_t rowBytes;     // a packed row's, its filter-type byte in
  uint8_t* buffer;     // the rows of the piece being gathered
  size_t capacity, fill;
  uint32_t width, rowsLeft;
  PngPieceCompressor compressor;
  ByteSink sink;
  void* context;
  bool failed;
};

// The scratch space PngStreamBegin takes for a picture of width x height.
size_t PngStreamScratchBytes(uint32_t width, uint32_t height);

// Writes the head of the file of a width x height picture whose colours
// are rgb (256 entries of 8-bit red, green and blue) through palette
// (PlanUsedPalette's over the whole picture).
void PngStreamBegin(PngStream* stream, uint32_t width, uint32_t height, const UsedPalette& palette,
                    const uint8_t* rgb, const PngPieceCompressor& compressor, void* scratch, ByteSink sink,
                    void* context);

// Adds the next count rows, row y at pixels + y * stride; after the last
// of the picture's rows, the rest of the file. False when the compressor
// failed, now or before.
bool PngStreamRows(PngStream* stream, const uint8_t* pixels, size_t stride, uint32_t count);

// Animated PNG: the PNG above, with an acTL chunk after its palette, and
// each frame after an fcTL chunk: the first as the IDAT chunk (so that a
// decoder without APNG shows the first frame), every later one as fdAT
// chunks of the rectangle that differs from the frame before, which it
// replaces (blend_op source) and leaves in place (dispose_op none). Bytes
// go out through write as they are made, a frame at a time.
typedef bool PngWrite(void* context, const uint8_t* bytes, size_t length);

struct ApngWriter {
  uint32_t width, height;
  const UsedPalette* palette;
  DeflateWorkspace* deflate;
  uint8_t* shown;   // the last frame, as palette entries
  uint8_t* packed;  // a frame's rows, packed
  uint8_t* chunk;   // a frame's chunk
  size_t chunkCapacity;
  PngWrite* write;
  void* context;
  uint32_t sequence, frames;
  bool failed;
};

// The memory ApngBegin takes for frames of width x height pixels, aligned
// as malloc's is.
size_t ApngWorkspaceBytes(uint32_t width, uint32_t height);

// Writes the head of a file of frames frames (1 or more) of width x height
// whose colours are rgb (256 entries of 8-bit red, green and blue) through
// palette, made by PlanUsedPalette over every frame. loop false: it plays
// once. palette must stay until ApngFinish. False when write did.
bool ApngBegin(ApngWriter* writer, uint32_t width, uint32_t height, const UsedPalette* palette, const uint8_t* rgb,
               uint32_t frames, bool loop, void* workspace, PngWrite* write, void* context);

// Adds the next frame, shown for delayNumerator / delayDenominator seconds
// (each 0-65535). False when a write failed, now or before.
bool ApngAddFrame(ApngWriter* writer, const IndexedPicture& frame, uint32_t delayNumerator,
                  uint32_t delayDenominator);

// Writes IEND. False when a write failed, now or before.
bool ApngFinish(ApngWriter* writer);
