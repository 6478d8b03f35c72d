#pragma once

// The 320x200 picture as a kitty graphics protocol image.

#include <stddef.h>
#include <stdint.h>

#include "posix/zlib_library.h"
#include "frame_output.h"
#include "grid_scaler.h"

// The picture in 24-bit RGB, deflated (zlib), image and placement id 1
// (each frame replaces the last), scaled by the terminal over the grid's
// cells, the cursor left where it was, and q=2 so no reply ever reaches the
// keyboard input. zlib's compress2 deflates; where it fails (no memory),
// the picture goes as it is, without o=z. The picture deflates to at most
// 192070 bytes (zlib's compressBound), and is 192000 as it is: 63 chunks of
// base64 either way, so a buffer of kKittyMostBytes takes the frame whole
// (the demo's screens take 52 to 56 KB).
void EncodeKitty(const uint8_t* pixels, const uint8_t* colourTable, CellGrid grid, const ZlibFunctions& zlib,
                 const FrameOutput& out);
const size_t kKittyMostBytes = 23 + 63 * 4224;
// Removes the kitty image; a fixed string.
extern const char kKittyDelete[];
