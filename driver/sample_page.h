// SPDX-License-Identifier: Zlib
#pragma once

// Draws the ten sample lines, one per style, into FrameBuffer over whatever
// it holds, with CurrentFont. FrameBuffer must be allocated and a font loaded.
void DrawSamplePage();
