// SPDX-License-Identifier: Zlib
#pragma once

// Drawing a picture in the terminal on standard output, at the cursor,
// with the cursor left at the start of the line below it so that the
// prompt follows. The terminal is asked what it can draw (the demo's own
// questions and reply scanner, encoders/capabilities.h) through /dev/tty, which
// works when standard input is a pipe too; keys typed meanwhile are lost.

#include <stddef.h>
#include <stdint.h>

#include "encoders/png_writer.h"

enum TerminalDrawing : uint8_t {
  kDrawBest,   // whatever the terminal offers best: kitty, else sixel, else cells
  kDrawCells,  // truecolour half blocks, one cell per 1x2 pixels
  kDrawKitty,  // the kitty graphics protocol, the PNG file itself
  kDrawSixel,  // sixel graphics, the picture's colours as registers
};

// The drawing to use: asked is kept unless it is kDrawBest, which becomes
// what the terminal answers it has; cells when it says nothing, inside
// tmux or screen (which drop both protocols) and on the Linux console.
TerminalDrawing ChooseTerminalDrawing(TerminalDrawing asked);

// The colours for cells where none are asked for (an AnsiColours): 256
// where the terminal is known to take no 24-bit colour codes, as the demo
// decides (GNU screen, a TERM that is none known to take them and no
// COLORTERM saying so), else truecolour.
uint8_t TerminalColours();

// The default enlargement of a picture drawn on the terminal, for lines of
// text lineHeight pixels high: the least whole factor that makes a line two
// rows of cells tall at the least (one cell row is 2 pixels of cells, or the
// cell's height in pixels with kitty and sixel: as the terminal answered
// ChooseTerminalDrawing, else its window's size says, else 16).
uint32_t ReadableScale(TerminalDrawing how, uint32_t lineHeight);

// The terminal's width in the drawing's pixels: its columns for cells, its
// width in pixels for kitty and sixel (8 a column where it does not say);
// 0 when standard output is no terminal.
uint32_t TerminalWidth(TerminalDrawing how);

// Draws the picture at the cursor with the demo's encoders (encoders/cells.h,
// encoders/sixel.h): as cells (in colours, an AnsiColours other than kAnsiNone;
// spaces in background colours where the locale is not UTF-8 and on the
// Linux console) or sixel graphics; transparent pixels show the terminal's
// background. False when writing fails (errno says why) or memory for the
// encoder's scratch space runs out.
bool DrawPicture(const IndexedPicture& picture, TerminalDrawing how, uint8_t colours);

// Shows a PNG file's bytes with the kitty graphics protocol at the cursor
// (encoders/kitty.h). False when writing fails.
bool DrawPngWithKitty(const uint8_t* png, size_t size);

// Where EncodePicture's and EncodePngWithKitty's bytes go: write takes them
// in order, in pieces; false stops it.
typedef bool TerminalWrite(void* context, const uint8_t* bytes, size_t count);

// The bytes DrawPicture and DrawPngWithKitty write, handed to write
// instead, for a caller that sends them whole (an animation's frame).
bool EncodePicture(const IndexedPicture& picture, TerminalDrawing how, uint8_t colours, TerminalWrite* write,
                   void* context);
bool EncodePngWithKitty(const uint8_t* png, size_t size, TerminalWrite* write, void* context);

// The height of a character cell in pixels: as the terminal answered
// ChooseTerminalDrawing's questions, else as it tells the kernel (its
// pixel height over its rows, rounded down), else fallback.
uint32_t TerminalCellHeight(uint32_t fallback);
