// SPDX-License-Identifier: Zlib
#pragma once

// A zlib stream encoder (RFC 1950 around RFC 1951 deflate) and the two
// checksums PNG needs, in plain integer arithmetic, so that the same input
// gives the same bytes on every machine and in WebAssembly.
//
// The encoder finds matches through hash chains over a 32 KB window with
// lazy evaluation, searching as hard as zlib's level 9 in inputs up to
// 1 MB and as its level 6 beyond, and ends a block every kDeflateBlockSymbols symbols,
// writing each in whichever of the three block types (stored, fixed or
// dynamic Huffman codes) comes out shortest. It allocates nothing: the
// caller owns the workspace and the output.

#include <stddef.h>
#include <stdint.h>

const uint32_t kDeflateWindow = 32768;
const uint32_t kDeflateHashSize = 32768;
const uint32_t kDeflateBlockSymbols = 32768;

// Scratch space of one compression; its contents need no setting up and
// mean nothing afterwards. About 384 KB.
struct DeflateWorkspace {
  uint32_t head[kDeflateHashSize];  // the latest position of each hash, plus 1; 0 is none
  uint32_t prev[kDeflateWindow];    // the position before, of the same hash, plus 1
  // One per symbol of the block being gathered: a literal byte (distance
  // 0), or a match's length (3-258) and distance (1-32768).
  uint16_t lengths[kDeflateBlockSymbols];
  uint16_t distances[kDeflateBlockSymbols];
};

// The largest zlib stream ZlibCompress makes of size bytes: stored blocks
// whole, plus the header and the checksum.
size_t ZlibMostBytes(size_t size);

// Compresses size bytes of input into out, a zlib stream with the header
// 78 DA. Returns the stream's length, or 0 when it would not fit in capacity
// (never with capacity >= ZlibMostBytes(size)). The input must be under
// 4 GB.
size_t ZlibCompress(const uint8_t* input, size_t size, uint8_t* out, size_t capacity,
                    DeflateWorkspace* workspace);

// The running checksums, each started from its own initial value: 1 for
// Adler-32, 0 for CRC-32 (the polynomial of zlib, PNG and gzip).
uint32_t UpdateAdler32(uint32_t adler, const uint8_t* bytes, size_t count);
uint32_t UpdateCrc32(uint32_t crc, const uint8_t* bytes, size_t count);
