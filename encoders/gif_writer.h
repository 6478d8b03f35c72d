// SPDX-License-Identifier: Zlib
#pragma once

// Animated GIF89a files from frames of palette indices, with our own LZW
// encoder, so that the same frames give the same bytes on every machine
// and in WebAssembly. Allocates nothing: the caller hands in the memory and
// takes the bytes through a write function, a few kilobytes at a time.
//
// The file: the logical screen of the frames' size; the global colour table
// of only the colours the frames use, as the PNG writer's palette
// (UsedPalette), and a spare entry, padded to a power of two; a NETSCAPE2.0 block that loops
// for ever, unless the animation plays once; then each frame as a graphic
// control block (its delay, its disposal, the transparent entry) and an
// image of the rectangle that changed. The first frame is the whole screen.
// A later frame holds the pixels that differ from what the screen shows
// after the frame before, within their bounding rectangle; inside it a
// pixel the screen already shows is written as the transparent entry, which
// leaves it, wherever a spare entry allows (long runs of one code, which
// LZW packs well). A frame whose successor shows the picture's transparent
// colour where it shows another is disposed of, the screen cleared under
// it to the background, and its rectangle covers those pixels so that the
// clearing reaches them; after the last frame of a loop the first follows.

#include <stddef.h>
#include <stdint.h>

#include "png_writer.h"

// The table of an animation, and which of its entries stand for what.
struct GifColours {
  uint8_t code[256];  // each used index's entry
  uint8_t rgb[768];   // the entries' colours, count of them
  unsigned count;     // entries, at least 2 (a table's least)
  unsigned bits;      // 1 to 8: the table holds 2^bits entries
  int transparent;    // the entry that is transparent, or -1 when no pixel is
  // The entry written for a pixel that the screen already shows: the
  // transparent one (a spare entry when the picture has no transparent
  // pixel), or -1 when all 256 are colours.
  int keep;
};

// The table for an animation whose colours are rgb (256 entries of 8-bit
// red, green, blue), palette made by PlanUsedPalette over all its frames.
void GifPlanColours(const UsedPalette& palette, const uint8_t* rgb, GifColours* colours);

typedef bool GifWrite(void* context, const uint8_t* bytes, size_t length);

// The state of one file being written; its contents are the writer's own.
struct GifWriter {
  uint32_t width, height;
  const GifColours* colours;
  uint8_t* screen;  // what a player shows after the last frame's disposal
  uint8_t* codes;   // the rectangle of the frame being written, as entries
  uint32_t* keys;   // the LZW string table: prefix << 8 | byte, plus 1; 0 empty
  uint16_t* values; // the code of each key
  GifWrite* write;
  void* context;
  bool failed;
  uint32_t frames;
  // The bits not yet whole bytes, and the sub-block being filled.
  uint32_t bitBuffer;
  unsigned bitCount;
  uint8_t block[256];
  unsigned blockLength;
  uint8_t buffer[4096];
  size_t buffered;
};

// The memory GifBegin takes for frames of width x height pixels, aligned as
// malloc's is.
size_t GifWorkspaceBytes(uint32_t width, uint32_t height);

// Starts a file of frames of width x height pixels (each 1 to 65535):
// writes its header, table and loop block. loop false: the file plays once.
// colours must stay until GifFinish. False when write did.
bool GifBegin(GifWriter* writer, uint32_t width, uint32_t height, const GifColours* colours, bool loop,
              void* workspace, GifWrite* write, void* context);

// Adds a frame shown for delay hundredths of a second (0 to 65535), of the
// size and colours given to GifBegin. next is the frame that follows it
// (the first again after the last of a loop), or null after the last of a
// file that plays once: which pixels it clears decides this frame's
// disposal. False when write did.
bool GifAddFrame(GifWriter* writer, const IndexedPicture& frame, const IndexedPicture* next, uint32_t delay);

// Writes the trailer and hands out what is left. False when a write failed,
// now or before.
bool GifFinish(GifWriter* writer);
