// SPDX-License-Identifier: Zlib
#include "native_compressor.h"

#include <stdlib.h>

#if defined(TEXTFX_COMPRESSOR_LIBDEFLATE)
#include <libdeflate.h>

#include "deflate_blocks.h"
#elif defined(TEXTFX_COMPRESSOR_ZLIB)
#include <zlib.h>
#endif

namespace {

#if defined(TEXTFX_COMPRESSOR_LIBDEFLATE)
// Compresses picture data with the library picked at build time, either a whole buffer in one call
// or piece by piece into a sink. With libdeflate, pieces are compressed separately and joined
// under one zlib header and checksum; with zlib, one z_stream carries them all. With neither,
// whole buffers go to OwnDeflate and the piece compressor does not open, so main.cpp renders the
// PNG in one go.
size_t Compress(void* context, const uint8_t* input, size_t size, uint8_t* out, size_t capacity) {
  return libdeflate_zlib_compress(static_cast<libdeflate_compressor*>(context), input, size, out, capacity);
}

size_t MostBytes(void* context, size_t size) {
  return libdeflate_zlib_compress_bound(static_cast<libdeflate_compressor*>(context), size);
}
#elif defined(TEXTFX_COMPRESSOR_ZLIB)
size_t Compress(void*, const uint8_t* input, size_t size, uint8_t* out, size_t capacity) {
  // Goes in as the room in out and comes back as the bytes written; a failure is reported as 0,
  // which no zlib stream's length can be.
  uLongf length = capacity;
  return compress2(out, &length, input, size, 6) == Z_OK ? length : 0;
}

size_t MostBytes(void*, size_t size) { return compressBound(size); }
#endif

#if defined(TEXTFX_COMPRESSOR_LIBDEFLATE)
struct Pieces {
  libdeflate_compressor* compressor;
  // Checksum of the uncompressed input so far; 1 is Adler-32's value for no bytes.
  uint32_t adler;
  bool started;
  size_t capacity;
  uint8_t* out;  // capacity bytes
};

bool Piece(void* context, const uint8_t* input, size_t size, bool last, ByteSink sink, void* sinkContext) {
  Pieces& p = *static_cast<Pieces*>(context);
  // A piece is one row where a row is longer than kPngPieceBytes.
  const size_t most = libdeflate_deflate_compress_bound(p.compressor, size) + 16;
  // Of the 16 bytes past the bound, the header takes 2 and the room held back below 8, so the
  // compressor still has 6 more than its bound. The buffer only grows and is kept between pieces.
  if (most > p.capacity) {
    // Held apart from p.out, which on failure still owns the old buffer for
    // CloseNativePieceCompressor to free.
    uint8_t* larger = static_cast<uint8_t*>(realloc(p.out, most));
    if (!larger) return false;
    p.out = larger;
    p.capacity = most;
  }
  // The first piece starts with zlib's header as libdeflate writes it at
  // this level (a 32 KB window, no dictionary), so that a picture of one
  // piece is the bytes of libdeflate_zlib_compress.
  size_t at = 0;
  if (!p.started) {
    p.out[at++] = 0x78;
    p.out[at++] = 0x9C;
    p.started = true;
  }
  // Room for the opening's stored block and the checksum past the stream.
  size_t made = libdeflate_deflate_compress(p.compressor, input, size, p.out + at, p.capacity - at - 8);
  if (made == 0) return false;
  // libdeflate marks the end of the stream in whatever it compresses, and a decoder would stop
  // there; a piece with more to come has to be left open.
  if (!last) made = OpenDeflateStream(p.out + at, made);
  if (made == 0) return false;
  made += at;
  p.adler = libdeflate_adler32(p.adler, input, size);
  if (last) {
    // Highest byte first, as zlib's format wants: 0x01020304 goes out as 01 02 03 04.
    for (int shift = 24; shift >= 0; shift -= 8) p.out[made++] = static_cast<uint8_t>(p.adler >> shift);
    // Ready for the next picture's stream.
    p.adler = 1;
    p.started = false;
  }
  sink(p.out, made, sinkContext);
  return true;
}
#elif defined(TEXTFX_COMPRESSOR_ZLIB)
struct Pieces {
  z_stream stream;
  uint8_t out[1 << 16];
};

bool Piece(void* context, const uint8_t* input, size_t size, bool last, ByteSink sink, void* sinkContext) {
  Pieces& p = *static_cast<Pieces*>(context);
  p.stream.next_in = const_cast<uint8_t*>(input);
  p.stream.avail_in = static_cast<uInt>(size);
  for (;;) {
    p.stream.next_out = p.out;
    p.stream.avail_out = sizeof p.out;
    const int status = deflate(&p.stream, last ? Z_FINISH : Z_NO_FLUSH);
    // Z_BUF_ERROR is let through, since it only means that a turn had nothing to do, as when the
    // turn before filled out exactly.
    if (status == Z_STREAM_ERROR) return false;
    const size_t made = sizeof p.out - p.stream.avail_out;
    if (made > 0) sink(p.out, made, sinkContext);
    if (last && status == Z_STREAM_END) return deflateReset(&p.stream) == Z_OK;
    // Room left in out shows that deflate has no more to give for now; a full one may leave output
    // pending, so the loop turns again. zlib may also keep input back, and then a piece sends
    // nothing to the sink.
    if (!last && p.stream.avail_in == 0 && p.stream.avail_out > 0) return true;
  }
}
#endif

}  // namespace

bool OpenNativeCompressor(PngCompressor* compressor) {
#if defined(TEXTFX_COMPRESSOR_LIBDEFLATE)
  libdeflate_compressor* state = libdeflate_alloc_compressor(7);
  if (!state) return false;
  *compressor = {Compress, MostBytes, state, nullptr};
#elif defined(TEXTFX_COMPRESSOR_ZLIB)
  *compressor = {Compress, MostBytes, nullptr, nullptr};
#else
  auto* workspace = static_cast<DeflateWorkspace*>(malloc(sizeof(DeflateWorkspace)));
  if (!workspace) return false;
  *compressor = OwnDeflate(workspace);
#endif
  return true;
}

void CloseNativeCompressor(PngCompressor* compressor) {
#if defined(TEXTFX_COMPRESSOR_LIBDEFLATE)
  libdeflate_free_compressor(static_cast<libdeflate_compressor*>(compressor->context));
#elif !defined(TEXTFX_COMPRESSOR_ZLIB)
  free(compressor->context);
#endif
  compressor->context = nullptr;
}

bool OpenNativePieceCompressor(PngPieceCompressor* compressor) {
#if defined(TEXTFX_COMPRESSOR_LIBDEFLATE)
  // The same level as in OpenNativeCompressor: the header bytes Piece writes and the match with a
  // whole-buffer result both depend on it.
  libdeflate_compressor* state = libdeflate_alloc_compressor(7);
  Pieces* p = static_cast<Pieces*>(malloc(sizeof(Pieces)));
  if (!state || !p) {
    // Either allocation may be the one that failed; both calls accept null.
    libdeflate_free_compressor(state);
    free(p);
    return false;
  }
  *p = Pieces{state, 1, false, 0, nullptr};
  *compressor = {Piece, p};
  return true;
#elif defined(TEXTFX_COMPRESSOR_ZLIB)
  Pieces* p = static_cast<Pieces*>(malloc(sizeof(Pieces)));
  if (!p) return false;
  // deflateInit reads the allocator fields, so they must be set before it; null ones select zlib's
  // own.
  p->stream = z_stream{};
  if (deflateInit(&p->stream, 6) != Z_OK) {
    free(p);
    return false;
  }
  *compressor = {Piece, p};
  return true;
#else
  (void)compressor;
  return false;
#endif
}

void CloseNativePieceCompressor(PngPieceCompressor* compressor) {
#if defined(TEXTFX_COMPRESSOR_LIBDEFLATE)
  Pieces* p = static_cast<Pieces*>(compressor->context);
  libdeflate_free_compressor(p->compressor);
  free(p->out);
  free(p);
#elif defined(TEXTFX_COMPRESSOR_ZLIB)
  Pieces* p = static_cast<Pieces*>(compressor->context);
  deflateEnd(&p->stream);
  free(p);
#endif
  compressor->context = nullptr;
}
