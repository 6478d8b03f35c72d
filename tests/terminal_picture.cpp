// SPDX-License-Identifier: Zlib
#include "terminal_picture.h"

#include <stdlib.h>

#include <algorithm>

namespace {

// The colours of a cell's quadrants: upper left, upper right, lower left,
// lower right.
struct Cell {
  // Index q sits at row q / 2 and column q % 2 of the cell; DecodeCells relies on this order when
  // it lays the quadrants out.
  uint32_t quadrant[4];
};

Cell Halves(uint32_t upper, uint32_t lower) { return Cell{{upper, upper, lower, lower}}; }

// The glyphs of the block elements, U+2580-U+259F, by their last UTF-8
// byte: which quadrants show the foreground (bit 3 upper left ... bit 0
// lower right); -1 for the others.
int ForegroundQuadrants(unsigned char last) {
  // Read the mask as the four quadrants in Cell's order: 0x9A gives 0x9, binary 1001, so upper
  // left and lower right show the foreground.
  switch (last) {
    case 0x80: return 0xC;
    case 0x84: return 0x3;
    case 0x88: return 0xF;
    case 0x8C: return 0xA;
    case 0x90: return 0x5;
    case 0x96: return 0x2;
    case 0x97: return 0x1;
    case 0x98: return 0x8;
    case 0x99: return 0xB;
    case 0x9A: return 0x9;
    case 0x9B: return 0xE;
    case 0x9C: return 0xD;
    case 0x9D: return 0x4;
    case 0x9E: return 0x6;
    case 0x9F: return 0x7;
    default: return -1;
  }
}

}  // namespace

// Works in two passes: the first turns the bytes into rows of cells while tracking the colours in
// force, the second lays the cells out once the widest row is known. Colours carry over line ends,
// as only SGR changes them.
CellPicture DecodeCells(const std::string& text) {
  // One row from the start, so rows.back() is valid before any LF.
  std::vector<std::vector<Cell>> rows(1);
  CellPicture picture;
  uint32_t foreground = kDefaultColour, background = kDefaultColour;
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == 0x1B && i + 1 < text.size() && text[i + 1] == '[') {
      size_t end = i + 2;
      while (end < text.size() && (text[end] < 0x40 || text[end] > 0x7E)) ++end;
      if (end < text.size() && text[end] == 'm') {
        std::vector<long> numbers;
        std::string body = text.substr(i + 2, end - i - 2);
        // A bare ESC [ m means reset, the same as 0.
        if (body.empty()) numbers.push_back(0);
        size_t start = 0;
        while (start <= body.size() && !body.empty()) {
          size_t stop = body.find_first_of(";:", start);
          if (stop == std::string::npos) stop = body.size();
          numbers.push_back(strtol(body.substr(start, stop - start).c_str(), nullptr, 10));
          start = stop + 1;
        }
        for (size_t k = 0; k < numbers.size(); ++k) {
          long n = numbers[k];
          if (n == 0) {
            foreground = background = kDefaultColour;
          } else if (n == 39) {
            foreground = kDefaultColour;
          } else if (n == 49) {
            background = kDefaultColour;
          } else if ((n == 38 || n == 48) && k + 4 < numbers.size() && numbers[k + 1] == 2) {
            // For "0;48;2;10;20;30" the 0 resets both colours, then 48 at k = 1 finds its last
            // component at index 5 and gives 0x0A141E.
            uint32_t rgb = static_cast<uint32_t>(numbers[k + 2] << 16 | numbers[k + 3] << 8 | numbers[k + 4]);
            uint32_t& target = n == 38 ? foreground : background;
            // Must compare before the assignment below. The first 24-bit colour after a reset is
            // not counted, since kDefaultColour has a top byte that components up to 255 cannot
            // produce.
            picture.redundantColourCodes += target == rgb;
            target = rgb;
            // Steps over the mode and components; otherwise a component of 0, 39 or 49 would be
            // taken as a code of its own.
            k += 4;
          }
        }
      }
      // An unterminated sequence leaves end at the text's size, so this ends the loop.
      i = end + 1;
    } else if (c == 0x1B && i + 1 < text.size() && (text[i + 1] == '_' || text[i + 1] == 'P' || text[i + 1] == ']')) {
      size_t end = text.find("\x1b\\", i + 2);
      // Without its ST a string swallows the rest of the text.
      i = end == std::string::npos ? text.size() : end + 2;
    } else if (c == 0x1B) {
      i += 2;
    } else if (c == '\n') {
      // The empty row a final LF leaves is dropped after the loop; empty rows between others stay
      // and keep the later ones in place.
      rows.emplace_back();
      ++i;
    } else if (c == '\r') {
      ++i;
    } else if (c == ' ') {
      rows.back().push_back(Halves(background, background));
      ++i;
    } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x96 &&
               ForegroundQuadrants(static_cast<unsigned char>(text[i + 2])) >= 0) {
      int mask = ForegroundQuadrants(static_cast<unsigned char>(text[i + 2]));
      Cell cell;
      for (int q = 0; q < 4; ++q) cell.quadrant[q] = mask >> (3 - q) & 1 ? foreground : background;
      rows.back().push_back(cell);
      i += 3;
    } else {
      ++picture.unknownCharacters;
      // Still takes up a cell, so that what follows keeps its column.
      rows.back().push_back(Halves(kDefaultColour, kDefaultColour));
      i += c == 0xE2 ? 3 : 1;
    }
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  picture.rows = static_cast<int>(rows.size());
  for (const auto& row : rows) picture.columns = std::max(picture.columns, static_cast<int>(row.size()));
  const size_t columns = static_cast<size_t>(picture.columns);
  picture.pixels.assign(columns * 2 * picture.rows, kDefaultColour);
  picture.quadrants.assign(4 * columns * picture.rows, kDefaultColour);
  for (size_t y = 0; y < rows.size(); ++y) {
    for (size_t x = 0; x < rows[y].size(); ++x) {
      const Cell& cell = rows[y][x];
      picture.pixels[(2 * y) * columns + x] = cell.quadrant[0];
      picture.pixels[(2 * y + 1) * columns + x] = cell.quadrant[2];
      picture.splitCells += cell.quadrant[0] != cell.quadrant[1] || cell.quadrant[2] != cell.quadrant[3];
      // With 80 columns, q = 3 of the cell at x = 1, y = 0 lands at 1 * 160 + 2 + 1 = 163.
      for (int q = 0; q < 4; ++q) picture.quadrants[(2 * y + q / 2) * 2 * columns + 2 * x + q % 2] = cell.quadrant[q];
    }
  }
  return picture;
}

std::vector<uint32_t> ColoursOf(const std::vector<uint8_t>& pixels, const std::vector<uint8_t>& colourTable6) {
  std::vector<uint32_t> colours;
  colours.reserve(pixels.size());
  auto widen = [](uint8_t c) -> uint32_t {
    // Repeating the top two bits at the bottom spreads 0..63 over the whole of 0..255: 63 becomes
    // 252 | 3 = 255, and 32 becomes 128 | 2 = 130.
    c &= 0x3F;
    return static_cast<uint32_t>((c << 2) | (c >> 4));
  };
  // The table must hold three bytes for each index used, up to 768 for index 255.
  for (uint8_t index : pixels)
    colours.push_back(widen(colourTable6[3 * index]) << 16 | widen(colourTable6[3 * index + 1]) << 8 |
                      widen(colourTable6[3 * index + 2]));
  return colours;
}

namespace {

struct Gathering {
  std::string bytes;
  int parts = 0;
};

void Gather(const uint8_t* bytes, size_t count, void* context) {
  Gathering* gathering = static_cast<Gathering*>(context);
  gathering->bytes.append(reinterpret_cast<const char*>(bytes), count);
  ++gathering->parts;
}

}  // namespace

std::string Encoded(const std::function<void(const FrameOutput&)>& encode, size_t capacity, int* parts) {
  std::vector<uint8_t> buffer(capacity);
  Gathering gathering;
  // Only what reaches Gather is returned, so encode must flush its last piece itself, and must not
  // keep the FrameOutput: its buffer and context end with this call.
  encode(FrameOutput{buffer.data(), capacity, Gather, &gathering});
  if (parts) *parts = gathering.parts;
  return gathering.bytes;
}
