// SPDX-License-Identifier: Zlib
#include "deflate.h"

#include <string.h>

namespace {

constexpr uint32_t kMinMatch = 3;
constexpr uint32_t kMaxMatch = 258;
// Distances stop one short of the window: the chain slot of a position a
// whole window back is the slot of the current one.
const uint32_t kMaxDistance = kDeflateWindow - 1;
// How hard the matcher looks: chains of up to chain candidates, a quarter
// of that once the match in hand is good long, stopping at a match of nice;
// no second look one byte on (the lazy one) after a match of lazy.
struct Effort {
  uint32_t good, lazy, nice, chain;
};
// zlib's level 9 for inputs up to kThoroughBytes; past that its level 6,
// which on a page of text deflates four times faster to 3% more. Chosen by
// the input's size alone, so the same input gives the same bytes anywhere.
const Effort kThorough = {32, 258, 258, 4096};
const Effort kQuick = {8, 16, 128, 128};
const size_t kThoroughBytes = 1 << 20;
// A three-byte match further than this costs more than its literals.
const uint32_t kTooFar = 4096;

const int kLitLenSymbols = 286;
// The fixed code has two more literal/length symbols, never used, that
// take their place among the 8-bit codes all the same.
const int kFixedLitLenSymbols = 288;
const int kDistanceSymbols = 30;
const int kCodeLengthSymbols = 19;
const int kEndOfBlock = 256;

constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                  31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic block's header lists the code-length code.
const uint8_t kCodeLengthOrder[kCodeLengthSymbols] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// The CRC of each byte value, made by the compiler.
struct CrcTable {
  uint32_t entries[256];
  constexpr CrcTable() : entries() {
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      entries[n] = c;
    }
  }
};
constexpr CrcTable kCrcTable;

// The length code (0-28, before adding 257) of each match length, and the
// distance code of each distance: distances 1-256 directly, longer ones by
// their 128-step, as their codes change no faster.
struct CodeTables {
  uint8_t length[kMaxMatch + 1];
  uint8_t distance[512];
  constexpr CodeTables() : length(), distance() {
    for (uint32_t n = kMinMatch, code = 0; n <= kMaxMatch; ++n) {
      while (code < 28 && kLengthBase[code + 1] <= n) ++code;
      length[n] = static_cast<uint8_t>(code);
    }
    for (uint32_t d = 1, code = 0; d <= 256; ++d) {
      while (code < 29 && kDistanceBase[code + 1] <= d) ++code;
      distance[d - 1] = static_cast<uint8_t>(code);
    }
    for (uint32_t step = 2, code = 0; step < 256; ++step) {
      uint32_t d = step * 128 + 1;
      while (code < 29 && kDistanceBase[code + 1] <= d) ++code;
      distance[256 + step] = static_cast<uint8_t>(code);
    }
  }
};
constexpr CodeTables kCodes;

int LengthCode(uint32_t length) { return kCodes.length[length]; }

int DistanceCode(uint32_t distance) {
  return distance <= 256 ? kCodes.distance[distance - 1] : kCodes.distance[256 + ((distance - 1) >> 7)];
}

struct BitWriter {
  uint8_t* out;
  size_t capacity;
  size_t at;
  uint64_t bits;
  unsigned count;
  bool overflow;
};

void PutByte(BitWriter& w, uint8_t byte) {
  if (w.at < w.capacity) {
    w.out[w.at++] = byte;
  } else {
    w.overflow = true;
  }
}

// Deflate packs values from the least significant bit up.
void PutBits(BitWriter& w, uint32_t value, unsigned count) {
  w.bits |= uint64_t{value} << w.count;
  w.count += count;
  while (w.count >= 8) {
    PutByte(w, static_cast<uint8_t>(w.bits));
    w.bits >>= 8;
    w.count -= 8;
  }
}

void AlignToByte(BitWriter& w) {
  if (w.count > 0) PutBits(w, 0, 8 - w.count);
}

// A Huffman code: each symbol's length in bits (0 for unused) and its code,
// bit-reversed so that it goes out through PutBits as deflate wants it, the
// first bit of the code first.
struct Code {
  uint8_t length[kFixedLitLenSymbols];
  uint16_t bits[kFixedLitLenSymbols];
};

// Lengths of a Huffman code for count symbols of the given frequencies, no
// longer than limit. Where the best tree is deeper the frequencies are
// halved (keeping every used one at least 1) until it is not. A code of one
// used symbol gets a second, unused one, so every code is complete.
void BuildLengths(const uint32_t* frequencies, int count, int limit, uint8_t* lengths) {
  uint32_t weights[kLitLenSymbols];
  uint16_t symbols[kLitLenSymbols];
  int used = 0;
  for (int s = 0; s < count; ++s) {
    lengths[s] = 0;
    weights[s] = frequencies[s];
    if (frequencies[s] > 0) symbols[used++] = static_cast<uint16_t>(s);
  }
  if (used == 0) return;
  if (used == 1) {
    lengths[symbols[0]] = 1;
    lengths[symbols[0] == 0 ? 1 : 0] = 1;
    return;
  }
  for (;;) {
    // Leaves by weight, ties by symbol, so the result is the same anywhere.
    for (int i = 1; i < used; ++i) {
      uint16_t s = symbols[i];
      int j = i;
      while (j > 0 && (weights[symbols[j - 1]] > weights[s] ||
                       (weights[symbols[j - 1]] == weights[s] && symbols[j - 1] > s))) {
        symbols[j] = symbols[j - 1];
        --j;
      }
      symbols[j] = s;
    }
    // The two-queue construction: leaves in order, joined nodes in the
    // order they are made (which is by weight too). Nodes 0..used-1 are the
    // leaves, used.. the joins.
    uint32_t nodeWeight[2 * kLitLenSymbols];
    uint16_t parent[2 * kLitLenSymbols];
    for (int i = 0; i < used; ++i) nodeWeight[i] = weights[symbols[i]];
    int leaf = 0, join = used, made = used;
    auto take = [&]() {
      if (leaf < used && (join >= made || nodeWeight[leaf] <= nodeWeight[join])) return leaf++;
      return join++;
    };
    while (made < 2 * used - 1) {
      int a = take();
      int b = take();
      nodeWeight[made] = nodeWeight[a] + nodeWeight[b];
      parent[a] = static_cast<uint16_t>(made);
      parent[b] = static_cast<uint16_t>(made);
      ++made;
    }
    uint8_t depth[2 * kLitLenSymbols];
    int root = 2 * used - 2;
    depth[root] = 0;
    int deepest = 0;
    for (int n = root - 1; n >= 0; --n) {
      depth[n] = static_cast<uint8_t>(depth[parent[n]] + 1);
      if (n < used && depth[n] > deepest) deepest = depth[n];
    }
    if (deepest <= limit) {
      for (int i = 0; i < used; ++i) lengths[symbols[i]] = depth[i];
      return;
    }
    for (int i = 0; i < used; ++i) weights[symbols[i]] = (weights[symbols[i]] >> 1) | 1;
  }
}

// The canonical codes of RFC 1951 section 3.2.2 for the lengths.
void AssignCodes(Code& code, int count) {
  uint16_t perLength[16] = {};
  for (int s = 0; s < count; ++s) ++perLength[code.length[s]];
  perLength[0] = 0;
  uint16_t next[16];
  uint16_t value = 0;
  for (int bits = 1; bits < 16; ++bits) {
    value = static_cast<uint16_t>((value + perLength[bits - 1]) << 1);
    next[bits] = value;
  }
  for (int s = 0; s < count; ++s) {
    unsigned length = code.length[s];
    if (length == 0) continue;
    unsigned c = next[length]++;
    unsigned reversed = 0;
    for (unsigned b = 0; b < length; ++b) reversed |= ((c >> b) & 1) << (length - 1 - b);
    code.bits[s] = static_cast<uint16_t>(reversed);
  }
}

void FixedCodes(Code& litLen, Code& distance) {
  for (int s = 0; s < kFixedLitLenSymbols; ++s) {
    litLen.length[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
  }
  for (int s = 0; s < kDistanceSymbols; ++s) distance.length[s] = 5;
  AssignCodes(litLen, kFixedLitLenSymbols);
  AssignCodes(distance, kDistanceSymbols);
}

// A dynamic block's code lengths, run-length coded with symbols 16 (repeat
// the last 3-6 times), 17 (3-10 zeros) and 18 (11-138 zeros).
struct LengthRuns {
  uint8_t symbol[kLitLenSymbols + kDistanceSymbols];
  uint8_t extra[kLitLenSymbols + kDistanceSymbols];
  int count;
};

void RunLengths(const uint8_t* lengths, int total, LengthRuns& runs) {
  runs.count = 0;
  int i = 0;
  while (i < total) {
    uint8_t length = lengths[i];
    int run = 1;
    while (i + run < total && lengths[i + run] == length) ++run;
    i += run;
    if (length == 0) {
      while (run >= 11) {
        int n = run > 138 ? 138 : run;
        runs.symbol[runs.count] = 18;
        runs.extra[runs.count++] = static_cast<uint8_t>(n - 11);
        run -= n;
      }
      if (run >= 3) {
        runs.symbol[runs.count] = 17;
        runs.extra[runs.count++] = static_cast<uint8_t>(run - 3);
        run = 0;
      }
    } else {
      runs.symbol[runs.count] = length;
      runs.extra[runs.count++] = 0;
      --run;
      while (run >= 3) {
        int n = run > 6 ? 6 : run;
        runs.symbol[runs.count] = 16;
        runs.extra[runs.count++] = static_cast<uint8_t>(n - 3);
        run -= n;
      }
    }
    while (run-- > 0) {
      runs.symbol[runs.count] = length;
      runs.extra[runs.count++] = 0;
    }
  }
}

unsigned RunExtraBits(uint8_t symbol) { return symbol == 16 ? 2 : symbol == 17 ? 3 : symbol == 18 ? 7 : 0; }

struct Encoder {
  Effort effort;
  const uint8_t* input;
  uint32_t size;
  DeflateWorkspace* work;
  BitWriter writer;
  uint32_t symbolCount;
  uint32_t blockStart;  // the input position of the gathered block's first byte
  uint32_t blockBytes;
  // The slots of head in use: all of them (headShift 0), or for an input
  // shorter than the window 2^(32 - headShift), four to eight for each of its
  // bytes, so that a small picture clears and touches a few pages of head,
  // not 128 KB.
  uint32_t headSlots;
  uint32_t headShift;
};

uint64_t DataBits(const Encoder& e, const Code& litLen, const Code& distance) {
  uint64_t bits = litLen.length[kEndOfBlock];
  for (uint32_t i = 0; i < e.symbolCount; ++i) {
    uint32_t length = e.work->lengths[i];
    uint32_t d = e.work->distances[i];
    if (d == 0) {
      bits += litLen.length[length];
    } else {
      int lc = LengthCode(length);
      int dc = DistanceCode(d);
      bits += litLen.length[257 + lc] + kLengthExtra[lc] + distance.length[dc] + kDistanceExtra[dc];
    }
  }
  return bits;
}

void WriteData(Encoder& e, const Code& litLen, const Code& distance) {
  BitWriter& w = e.writer;
  for (uint32_t i = 0; i < e.symbolCount; ++i) {
    uint32_t length = e.work->lengths[i];
    uint32_t d = e.work->distances[i];
    if (d == 0) {
      PutBits(w, litLen.bits[length], litLen.length[length]);
      continue;
    }
    int lc = LengthCode(length);
    PutBits(w, litLen.bits[257 + lc], litLen.length[257 + lc]);
    PutBits(w, length - kLengthBase[lc], kLengthExtra[lc]);
    int dc = DistanceCode(d);
    PutBits(w, distance.bits[dc], distance.length[dc]);
    PutBits(w, d - kDistanceBase[dc], kDistanceExtra[dc]);
  }
  PutBits(w, litLen.bits[kEndOfBlock], litLen.length[kEndOfBlock]);
}

void WriteStored(Encoder& e, bool last) {
  BitWriter& w = e.writer;
  uint32_t at = e.blockStart;
  uint32_t left = e.blockBytes;
  do {
    uint32_t n = left > 65535 ? 65535 : left;
    left -= n;
    PutBits(w, last && left == 0 ? 1 : 0, 3);
    AlignToByte(w);
    PutBits(w, n, 16);
    PutBits(w, n ^ 0xFFFF, 16);
    for (uint32_t i = 0; i < n; ++i) PutByte(w, e.input[at + i]);
    at += n;
  } while (left > 0);
}

// Writes the gathered symbols as one block of the shortest kind.
void FlushBlock(Encoder& e, bool last) {
  uint32_t litLenCounts[kLitLenSymbols] = {};
  uint32_t distanceCounts[kDistanceSymbols] = {};
  for (uint32_t i = 0; i < e.symbolCount; ++i) {
    uint32_t d = e.work->distances[i];
    if (d == 0) {
      ++litLenCounts[e.work->lengths[i]];
    } else {
      ++litLenCounts[257 + LengthCode(e.work->lengths[i])];
      ++distanceCounts[DistanceCode(d)];
    }
  }
  litLenCounts[kEndOfBlock] = 1;

  Code litLen, distance;
  BuildLengths(litLenCounts, kLitLenSymbols, 15, litLen.length);
  BuildLengths(distanceCounts, kDistanceSymbols, 15, distance.length);
  AssignCodes(litLen, kLitLenSymbols);
  AssignCodes(distance, kDistanceSymbols);

  int litLenUsed = kLitLenSymbols;
  while (litLenUsed > 257 && litLen.length[litLenUsed - 1] == 0) --litLenUsed;
  int distanceUsed = kDistanceSymbols;
  while (distanceUsed > 1 && distance.length[distanceUsed - 1] == 0) --distanceUsed;
  uint8_t allLengths[kLitLenSymbols + kDistanceSymbols];
  for (int s = 0; s < litLenUsed; ++s) allLengths[s] = litLen.length[s];
  for (int s = 0; s < distanceUsed; ++s) allLengths[litLenUsed + s] = distance.length[s];
  LengthRuns runs;
  RunLengths(allLengths, litLenUsed + distanceUsed, runs);
  uint32_t runCounts[kCodeLengthSymbols] = {};
  for (int i = 0; i < runs.count; ++i) ++runCounts[runs.symbol[i]];
  Code lengthCode;
  BuildLengths(runCounts, kCodeLengthSymbols, 7, lengthCode.length);
  AssignCodes(lengthCode, kCodeLengthSymbols);
  int lengthCodeUsed = kCodeLengthSymbols;
  while (lengthCodeUsed > 4 && lengthCode.length[kCodeLengthOrder[lengthCodeUsed - 1]] == 0) --lengthCodeUsed;

  uint64_t dynamicBits = 3 + 5 + 5 + 4 + 3 * uint64_t(lengthCodeUsed);
  for (int i = 0; i < runs.count; ++i) dynamicBits += lengthCode.length[runs.symbol[i]] + RunExtraBits(runs.symbol[i]);
  dynamicBits += DataBits(e, litLen, distance);

  Code fixedLitLen, fixedDistance;
  FixedCodes(fixedLitLen, fixedDistance);
  uint64_t fixedBits = 3 + DataBits(e, fixedLitLen, fixedDistance);

  uint64_t chunks = e.blockBytes / 65535 + 1;
  uint64_t storedBits = chunks * 40 + 8 * uint64_t(e.blockBytes) + 7;

  BitWriter& w = e.writer;
  if (storedBits < dynamicBits && storedBits < fixedBits) {
    WriteStored(e, last);
  } else if (fixedBits <= dynamicBits) {
    PutBits(w, last ? 1 : 0, 1);
    PutBits(w, 1, 2);
    WriteData(e, fixedLitLen, fixedDistance);
  } else {
    PutBits(w, last ? 1 : 0, 1);
    PutBits(w, 2, 2);
    PutBits(w, litLenUsed - 257, 5);
    PutBits(w, distanceUsed - 1, 5);
    PutBits(w, lengthCodeUsed - 4, 4);
    for (int i = 0; i < lengthCodeUsed; ++i) PutBits(w, lengthCode.length[kCodeLengthOrder[i]], 3);
    for (int i = 0; i < runs.count; ++i) {
      uint8_t s = runs.symbol[i];
      PutBits(w, lengthCode.bits[s], lengthCode.length[s]);
      PutBits(w, runs.extra[i], RunExtraBits(s));
    }
    WriteData(e, litLen, distance);
  }
  e.blockStart += e.blockBytes;
  e.blockBytes = 0;
  e.symbolCount = 0;
}

void Emit(Encoder& e, uint32_t length, uint32_t distance) {
  e.work->lengths[e.symbolCount] = static_cast<uint16_t>(length);
  e.work->distances[e.symbolCount] = static_cast<uint16_t>(distance);
  ++e.symbolCount;
  e.blockBytes += distance == 0 ? 1 : length;
  if (e.symbolCount == kDeflateBlockSymbols) FlushBlock(e, false);
}

uint32_t Hash(const uint8_t* p) {
  return ((uint32_t{p[0]} << 10) ^ (uint32_t{p[1]} << 5) ^ p[2]) & (kDeflateHashSize - 1);
}

// The slot of head for a hash: itself with every slot; else its bits mixed
// (the low ones alone would hardly depend on the first byte), so that few
// hashes share one.
uint32_t Slot(const Encoder& e, uint32_t hash) {
  return e.headShift == 0 ? hash : hash * 0x9E3779B1u >> e.headShift;
}

void Insert(Encoder& e, uint32_t position) {
  if (position + 2 >= e.size) return;
  uint32_t slot = Slot(e, Hash(e.input + position));
  e.work->prev[position & (kDeflateWindow - 1)] = e.work->head[slot];
  e.work->head[slot] = position + 1;
}

// How many bytes from a and b agree, up to most; eight at a time.
uint32_t Agreeing(const uint8_t* a, const uint8_t* b, uint32_t most) {
  uint32_t n = 0;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  while (n + 8 <= most) {
    uint64_t x, y;
    memcpy(&x, a + n, 8);
    memcpy(&y, b + n, 8);
    // Little-endian loads: the lowest set bit of the difference is in the
    // first byte that differs.
    if (x != y) return n + static_cast<uint32_t>(__builtin_ctzll(x ^ y)) / 8;
    n += 8;
  }
#endif
  while (n < most && a[n] == b[n]) ++n;
  return n;
}

// The three bytes at p, of which the fourth is inside the input too.
uint32_t Leading3(const uint8_t* p) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  uint32_t four;
  memcpy(&four, p, 4);
  return four & 0xFFFFFF;
#else
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16;
#endif
}

// The longest match for the bytes at position (already inserted) that is
// longer than better, as length and distance; length 0 when there is none.
void FindMatch(const Encoder& e, uint32_t position, uint32_t better, uint32_t* length, uint32_t* distance) {
  *length = 0;
  uint32_t most = e.size - position;
  if (most > kMaxMatch) most = kMaxMatch;
  if (most < kMinMatch || better >= most) return;
  uint32_t nice = e.effort.nice < most ? e.effort.nice : most;
  uint32_t chain = better >= e.effort.good ? e.effort.chain / 4 : e.effort.chain;
  uint32_t best = better < kMinMatch - 1 ? kMinMatch - 1 : better;
  uint32_t bestDistance = 0;
  const uint8_t* here = e.input + position;
  // Where head has fewer slots, a chain also holds positions of other
  // hashes; passed over, and not counted, they leave the search as it is
  // with every slot.
  const bool sharedSlots = e.headShift != 0;
  const uint32_t hash = sharedSlots ? Hash(here) : 0;
  const uint32_t first3 = uint32_t{here[0]} | uint32_t{here[1]} << 8 | uint32_t{here[2]} << 16;
  uint32_t link = e.work->prev[position & (kDeflateWindow - 1)];
  while (link != 0) {
    uint32_t candidate = link - 1;
    uint32_t d = position - candidate;
    if (d > kMaxDistance) break;
    const uint8_t* there = e.input + candidate;
    // The same three bytes are the same hash, and the check is quicker.
    if (sharedSlots && Leading3(there) != first3 && Hash(there) != hash) {
      uint32_t next = e.work->prev[candidate & (kDeflateWindow - 1)];
      if (next >= link) break;
      link = next;
      continue;
    }
    if (chain-- == 0) break;
    if (there[best] == here[best] && there[0] == here[0] && there[1] == here[1]) {
      uint32_t n = Agreeing(there, here, most);
      if (n > best) {
        best = n;
        bestDistance = d;
        if (n >= nice) break;
      }
    }
    uint32_t next = e.work->prev[candidate & (kDeflateWindow - 1)];
    if (next >= link) break;
    link = next;
  }
  if (bestDistance == 0 || (best == kMinMatch && bestDistance > kTooFar)) return;
  *length = best;
  *distance = bestDistance;
}

}  // namespace

// Stored blocks at worst: a 5-byte header per 65535 bytes and per block
// (a block ends at least every kDeflateBlockSymbols bytes), the final empty
// block, the zlib header and the checksum.
size_t ZlibMostBytes(size_t size) { return size + 5 * (size / 65535 + size / kDeflateBlockSymbols + 2) + 8; }

size_t ZlibCompress(const uint8_t* input, size_t size, uint8_t* out, size_t capacity, DeflateWorkspace* workspace) {
  Encoder e = {};
  e.effort = size <= kThoroughBytes ? kThorough : kQuick;
  e.input = input;
  e.size = static_cast<uint32_t>(size);
  e.work = workspace;
  e.writer = {out, capacity, 0, 0, 0, false};
  e.headSlots = kDeflateHashSize;
  e.headShift = 0;
  while (e.headSlots > 1024 && e.headSlots / 8 >= size) {
    e.headSlots /= 2;
    e.headShift = e.headShift == 0 ? 32 - 14 : e.headShift + 1;
  }
  for (uint32_t i = 0; i < e.headSlots; ++i) workspace->head[i] = 0;

  PutByte(e.writer, 0x78);
  PutByte(e.writer, 0xDA);
  uint32_t position = 0;
  bool pending = false;  // a match (or literal) found at position - 1, not yet emitted
  uint32_t pendingLength = 0, pendingDistance = 0;
  while (position < e.size) {
    Insert(e, position);
    uint32_t length = 0, distance = 0;
    if (!pending || pendingLength < e.effort.lazy) FindMatch(e, position, pending ? pendingLength : 0, &length, &distance);
    if (pending && pendingLength >= kMinMatch && length <= pendingLength) {
      Emit(e, pendingLength, pendingDistance);
      uint32_t end = position - 1 + pendingLength;
      for (uint32_t p = position + 1; p < end; ++p) Insert(e, p);
      position = end;
      pending = false;
    } else {
      if (pending) Emit(e, input[position - 1], 0);
      pending = true;
      pendingLength = length;
      pendingDistance = distance;
      ++position;
    }
  }
  if (pending) Emit(e, input[position - 1], 0);
  FlushBlock(e, true);
  AlignToByte(e.writer);
  uint32_t adler = UpdateAdler32(1, input, size);
  for (int shift = 24; shift >= 0; shift -= 8) PutByte(e.writer, static_cast<uint8_t>(adler >> shift));
  return e.writer.overflow ? 0 : e.writer.at;
}

uint32_t UpdateAdler32(uint32_t adler, const uint8_t* bytes, size_t count) {
  uint32_t a = adler & 0xFFFF, b = adler >> 16;
  while (count > 0) {
    // 5552 bytes is the most that keeps b below 2^32 before the reduction.
    size_t n = count < 5552 ? count : 5552;
    count -= n;
    while (n-- > 0) {
      a += *bytes++;
      b += a;
    }
    a %= 65521;
    b %= 65521;
  }
  return b << 16 | a;
}

uint32_t UpdateCrc32(uint32_t crc, const uint8_t* bytes, size_t count) {
  crc = ~crc;
  while (count-- > 0) crc = kCrcTable.entries[(crc ^ *bytes++) & 0xFF] ^ (crc >> 8);
  return ~crc;
}
