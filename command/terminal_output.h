#pragma once

// Drawing a picture in the terminal on standard output, at the cursor,
// with the cursor left on the line below it so the prompt follows. The
// terminal is asked what it can draw through /dev/tty, which also works
// when standard input is a pipe.

#include <stddef.h>
#include <stdint.h>

#include "png_writer.h"

enum TerminalDrawing : uint8_t {
  kDrawBest,   // whatever the terminal offers best: kitty, else sixel, else cells
  kDrawCells,  // truecolour half blocks, one cell per 1x2 pixels
  kDrawKitty,  // the kitty graphics protocol
  kDrawSixel,  // sixel graphics
};

// The drawing to use: asked is kept unless it is kDrawBest, which becomes
// what the terminal answers it has (cells when it says nothing, or inside
// tmux or screen).
TerminalDrawing ChooseTerminalDrawing(TerminalDrawing asked);

// The terminal's width in the drawing's pixels: its columns for cells, its
// width in pixels for kitty and sixel (the columns times 8 where it does
// not say); 0 when it is not known.
uint32_t TerminalWidth(TerminalDrawing how);

// Draws the picture as cells or sixel graphics. False when writing fails
// (errno says why).
bool DrawPicture(const IndexedCanvas& picture, TerminalDrawing how);

// Shows a PNG file's bytes with the kitty graphics protocol. False when
// writing fails.
bool DrawPngWithKitty(const uint8_t* png, size_t size);
