// SPDX-License-Identifier: Zlib
#pragma once

// Joining whole deflate streams (RFC 1951) into one, for a compressor that
// only makes whole streams (libdeflate) to deflate a picture a piece at a
// time: each piece's stream but the last has its final block's BFINAL bit
// cleared and is closed by an empty stored block, which ends on a byte, so
// the next piece's stream follows as it is.

#include <stddef.h>
#include <stdint.h>

// Where the final block of the deflate stream in data[0..size) starts and
// where it ends, in bits from data's first (bit 0 the lowest of byte 0).
// False when the bytes are no whole stream (cut short, a bad code, a block
// type 3), which a compressor's own output never is.
bool FindFinalBlock(const uint8_t* data, size_t size, size_t* startBit, size_t* endBit);

// Makes the whole stream in data[0..size) one that more blocks may follow:
// its final block made an ordinary one, and an empty stored block (BFINAL
// 0) after it, up to 5 bytes past its end, so data needs room for size + 5
// bytes. Returns the new size, 0 when FindFinalBlock fails.
size_t OpenDeflateStream(uint8_t* data, size_t size);
