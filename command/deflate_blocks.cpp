// SPDX-License-Identifier: Zlib
#include "deflate_blocks.h"

namespace {

// Bits from the lowest of each byte up, as deflate packs them; past the
// end they read as 0 and the reader says it ran over.
struct Bits {
  const uint8_t* data;
  size_t size;
  size_t next;      // the next byte to take into held
  uint64_t held;    // bits not yet used, the next lowest
  unsigned count;   // how many of held's bits are the stream's
  size_t used;      // bits used so far
  bool Over() const { return used > 8 * size; }
  void Fill() {
    while (count <= 56) {
      const uint64_t byte = next < size ? data[next] : 0;
      ++next;
      held |= byte << count;
      count += 8;
    }
  }
  uint32_t Peek(unsigned n) {
    if (count < n) Fill();
    return static_cast<uint32_t>(held & ((uint64_t{1} << n) - 1));
  }
  void Skip(unsigned n) {
    if (count < n) Fill();
    held >>= n;
    count -= n;
    used += n;
  }
  uint32_t Take(unsigned n) {
    const uint32_t value = Peek(n);
    Skip(n);
    return value;
  }
  void ToByte() { Skip((8 - used % 8) % 8); }
};

const unsigned kFastBits = 9;

// A canonical Huffman code by its lengths, decoded through a table of its
// codes of up to kFastBits bits, and bit by bit past those.
struct Code {
  uint16_t count[16];
  uint16_t symbol[288];
  // (symbol << 4 | length), 0 where the code is longer.
  uint16_t fast[1 << kFastBits];

  bool Build(const uint8_t* lengths, unsigned n) {
    for (uint16_t& c : count) c = 0;
    for (unsigned i = 0; i < n; ++i) ++count[lengths[i]];
    count[0] = 0;
    uint16_t offsets[16];
    offsets[1] = 0;
    for (int len = 1; len < 15; ++len) offsets[len + 1] = offsets[len] + count[len];
    for (unsigned i = 0; i < n; ++i) {
      if (lengths[i]) symbol[offsets[lengths[i]]++] = static_cast<uint16_t>(i);
    }
    for (uint16_t& f : fast) f = 0;
    // Canonical codes, shortest first, each reversed into the order the
    // stream gives its bits.
    uint32_t code = 0;
    unsigned index = 0;
    for (unsigned len = 1; len <= 15; ++len) {
      for (unsigned k = 0; k < count[len]; ++k, ++code, ++index) {
        if (len > kFastBits) continue;
        uint32_t reversed = 0;
        for (unsigned b = 0; b < len; ++b) reversed |= ((code >> b) & 1) << (len - 1 - b);
        for (uint32_t i = reversed; i < (1u << kFastBits); i += 1u << len) {
          fast[i] = static_cast<uint16_t>(symbol[index] << 4 | len);
        }
      }
      code <<= 1;
    }
    return true;
  }

  int Decode(Bits& bits) const {
    const uint16_t entry = fast[bits.Peek(kFastBits)];
    if (entry != 0) {
      bits.Skip(entry & 15);
      return entry >> 4;
    }
    int code = 0, first = 0, index = 0;
    for (int len = 1; len <= 15; ++len) {
      code |= static_cast<int>(bits.Take(1));
      const int n = count[len];
      if (code - n < first) return symbol[index + (code - first)];
      index += n;
      first = (first + n) << 1;
      code <<= 1;
    }
    return -1;
  }
};

const uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
const uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// Reads a dynamic block's two codes.
bool ReadCodes(Bits& bits, Code* literals, Code* distances) {
  const unsigned nLiterals = bits.Take(5) + 257, nDistances = bits.Take(5) + 1, nLengths = bits.Take(4) + 4;
  if (nLiterals > 286 || nDistances > 30) return false;
  uint8_t lengths[320] = {};
  for (unsigned i = 0; i < nLengths; ++i) lengths[kCodeLengthOrder[i]] = static_cast<uint8_t>(bits.Take(3));
  Code lengthCode;
  lengthCode.Build(lengths, 19);
  uint8_t all[320] = {};
  for (unsigned i = 0; i < nLiterals + nDistances;) {
    const int symbol = lengthCode.Decode(bits);
    if (symbol < 0 || bits.Over()) return false;
    if (symbol < 16) {
      all[i++] = static_cast<uint8_t>(symbol);
      continue;
    }
    unsigned repeat;
    uint8_t value = 0;
    if (symbol == 16) {
      if (i == 0) return false;
      value = all[i - 1];
      repeat = 3 + bits.Take(2);
    } else if (symbol == 17) {
      repeat = 3 + bits.Take(3);
    } else {
      repeat = 11 + bits.Take(7);
    }
    if (i + repeat > nLiterals + nDistances) return false;
    while (repeat--) all[i++] = value;
  }
  literals->Build(all, nLiterals);
  distances->Build(all + nLiterals, nDistances);
  return true;
}

// Passes over one block's symbols, to its end-of-block code.
bool SkipSymbols(Bits& bits, const Code& literals, const Code& distances) {
  for (;;) {
    const int symbol = literals.Decode(bits);
    if (symbol < 0 || bits.Over()) return false;
    if (symbol < 256) continue;
    if (symbol == 256) return true;
    if (symbol > 285) return false;
    bits.Skip(kLengthExtra[symbol - 257]);
    const int distance = distances.Decode(bits);
    if (distance < 0 || distance > 29) return false;
    bits.Skip(kDistanceExtra[distance]);
  }
}

}  // namespace

bool FindFinalBlock(const uint8_t* data, size_t size, size_t* startBit, size_t* endBit) {
  Bits bits = {data, size, 0, 0, 0, 0};
  Code fixedLiterals, fixedDistances;
  bool fixedBuilt = false;
  for (;;) {
    const size_t start = bits.used;
    const bool final = bits.Take(1) != 0;
    const uint32_t type = bits.Take(2);
    if (type == 0) {
      bits.ToByte();
      const uint32_t length = bits.Take(16), complement = bits.Take(16);
      if ((length ^ 0xFFFF) != complement) return false;
      for (uint32_t i = 0; i < length; ++i) bits.Skip(8);
    } else if (type == 1) {
      if (!fixedBuilt) {
        uint8_t lengths[288];
        for (int i = 0; i < 288; ++i) lengths[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
        fixedLiterals.Build(lengths, 288);
        for (int i = 0; i < 30; ++i) lengths[i] = 5;
        fixedDistances.Build(lengths, 30);
        fixedBuilt = true;
      }
      if (!SkipSymbols(bits, fixedLiterals, fixedDistances)) return false;
    } else if (type == 2) {
      Code literals, distances;
      if (!ReadCodes(bits, &literals, &distances) || !SkipSymbols(bits, literals, distances)) return false;
    } else {
      return false;
    }
    if (bits.Over()) return false;
    if (final) {
      *startBit = start;
      *endBit = bits.used;
      return true;
    }
  }
}

size_t OpenDeflateStream(uint8_t* data, size_t size) {
  size_t start, end;
  if (!FindFinalBlock(data, size, &start, &end)) return 0;
  data[start / 8] = static_cast<uint8_t>(data[start / 8] & ~(1u << (start % 8)));
  // A stored block's three header bits (BFINAL 0, type 00), then to the
  // byte, then its length 0 and the length's complement.
  const size_t header = end + 3;
  size_t at = (header + 7) / 8;
  // The bits of the last byte past the end are cleared for the header's.
  if (end % 8) data[end / 8] = static_cast<uint8_t>(data[end / 8] & ((1u << (end % 8)) - 1));
  for (size_t i = (end + 7) / 8; i < at; ++i) data[i] = 0;
  data[at++] = 0x00;
  data[at++] = 0x00;
  data[at++] = 0xFF;
  data[at++] = 0xFF;
  return at;
}
