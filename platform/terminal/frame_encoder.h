#pragma once

// Turns a 320x200 picture of palette indices and its colour table into the
// bytes that draw it on a terminal: truecolour character cells (half blocks,
// or quadrants on narrow grids), a kitty image or a sixel image; and the
// sixel picture's size. No terminal needed: the result depends on the arguments
// alone, though the encoders share scratch space and are not reentrant.
// Every encoding starts at the top-left corner and is wrapped in one
// synchronised update (CSI ? 2026 h ... l), which terminals without it
// ignore.

#include <stddef.h>
#include <stdint.h>

#include "posix/zlib_library.h"
#include "platform.h"

// Where an encoding goes: a buffer the caller owns, handed to flush each
// time the next piece would not fit and once at the end, so that flush gets
// the whole encoding, in order, in one part or more. A piece is a row of
// cells, a chunk of a kitty image, a sixel register's line of a band.
typedef void (*FrameFlush)(const uint8_t* bytes, size_t count, void* context);
struct FrameOutput {
  uint8_t* bytes;
  size_t capacity;  // at least kFramePieceBytes
  FrameFlush flush;
  void* context;
};

// The largest piece: a row of 320 cells, at most 40 bytes each (both
// colours, "\e[38;2;255;255;255;48;2;255;255;255m", and a three-byte
// glyph), and the CR LF before it. Every other piece is smaller: a kitty
// chunk 4224 bytes, the sixel colour registers 5184, a register's line at
// most 1606.
const size_t kFramePieceBytes = kVideoWidth * 40 + 2;

// The picture's place on the terminal, in character cells from the top-left
// corner. A cell shows two pixels, one above the other.
struct CellGrid {
  uint16_t columns;
  uint16_t rows;
};

// 320x100 cells when the terminal has that many or more (one pixel per half
// cell, exact); otherwise the largest grid of the same 16:5 shape that fits
// (160x50, 80x25, 77x24 ...), at least 1x1.
CellGrid FitGrid(uint16_t terminalColumns, uint16_t terminalRows);

// The colours of the grid's pixels, columns wide and 2 * rows high, row-major,
// as 0xRRGGBB with the 6-bit components widened to 8 bits. The grid is at
// most 320x100; a smaller one gets the area average of the pixels each of
// its pixels covers, each component rounded to the nearest DAC level (one
// of the 64 a 6-bit component widens to).
// pixels: 64000 indices; colourTable: 768 bytes, the DAC's low 6 bits used.
void ScaleToGrid(const uint8_t* pixels, const uint8_t* colourTable, CellGrid grid, uint32_t* rgb);

// Half blocks: each cell is U+2580 or U+2584 (or a space or U+2588 where both
// halves match), with only the foreground and background changes the cell
// needs. A grid of at most kMaxQuadrantColumns columns gets twice the
// detail across: each cell shows 2x2 pixels as one of the quadrant glyphs
// U+2596-U+259F, the half blocks U+2580, U+2584, U+258C, U+2590, U+2588 or a
// space, in the two colours that split its four pixels best. Rows end with
// CR LF except the last; the attributes are reset at the end. A buffer of
// CellsMostBytes(grid) takes the frame whole (1.28 MB at 320x100, 74 KB
// at 77x24, though the demo's screens take 396 and 51 KB).
const uint16_t kMaxQuadrantColumns = 160;
void EncodeHalfBlocks(const uint8_t* pixels, const uint8_t* colourTable, CellGrid grid, const FrameOutput& out);
// The same for a picture already at the grid's size (at most 320x100
// cells): columns x (2 * rows) pixels of 0xRRGGBB, as ScaleToGrid makes
// them; always half blocks.
void EncodeHalfBlockPixels(const uint32_t* rgb, CellGrid grid, const FrameOutput& out);
// Quadrants for a picture of (2 * columns) x (2 * rows) pixels, at most
// 160x100 cells.
void EncodeQuadrantPixels(const uint32_t* rgb, CellGrid grid, const FrameOutput& out);
// The update's start and end, and each row's bound.
constexpr size_t CellsMostBytes(CellGrid grid) { return 23 + size_t{grid.rows} * (size_t{grid.columns} * 40 + 2); }

// The kitty graphics protocol: the 320x200 picture in 24-bit RGB, deflated
// (zlib), image and placement id 1 (each frame replaces the last), scaled by
// the terminal over the grid's cells, the cursor left where it was, and q=2
// so no reply ever reaches the keyboard input. zlib's compress2 deflates.
// The picture deflates to at most 192070 bytes (zlib's compressBound), 63
// chunks of base64: a buffer of kKittyMostBytes takes the frame whole
// (the demo's screens take 52 to 56 KB).
void EncodeKitty(const uint8_t* pixels, const uint8_t* colourTable, CellGrid grid, const ZlibFunctions& zlib,
                 const FrameOutput& out);
const size_t kKittyMostBytes = 23 + 63 * 4224;
// Removes the kitty image; a fixed string.
extern const char kKittyDelete[];

// The largest sixel picture EncodeSixel makes: five times the PC's 320x240.
const uint16_t kMaxSixelWidth = 1600;
const uint16_t kMaxSixelHeight = 1200;
// What xterm accepts unless told otherwise (its maxGraphicSize); larger
// images it drops whole.
const uint16_t kDefaultSixelLimit = 1000;

struct SixelSize {
  uint16_t width, height;
};

// The size of the sixel picture on a terminal of columns x rows cells, each
// cellWidth x cellHeight pixels (0 when not known), that takes images up to
// maxWidth x maxHeight (0 when not said: kDefaultSixelLimit). The picture
// has the PC screen's 4:3 shape, in whole multiples of 320x240 (each pixel
// k device pixels wide) where one fits, else in whole 4x3 steps; it stops a
// row short of the bottom, since an image reaching the bottom row scrolls
// the screen. With the cell size unknown it is 320x240.
SixelSize FitSixel(uint16_t columns, uint16_t rows, uint16_t cellWidth, uint16_t cellHeight, uint16_t maxWidth,
                   uint16_t maxHeight);

// Sixel: the 256 colours of the table as colour registers 0-255, the picture
// scaled to width x height device pixels (nearest pixel; 1 to
// kMaxSixelWidth wide, 1 to kMaxSixelHeight high). Its bound is 256
// register lines a band, each as wide as the picture, 82 MB at the largest
// size, so no buffer is sure to take a frame whole (the demo's screens
// take 112 to 352 KB).
void EncodeSixel(const uint8_t* pixels, const uint8_t* colourTable, uint16_t width, uint16_t height,
                 const FrameOutput& out);
