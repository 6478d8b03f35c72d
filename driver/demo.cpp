// SPDX-License-Identifier: Zlib
#include "demo.h"

#include "display.h"
#include "font.h"
#include "platform.h"
#include "sample_page.h"

namespace {

// Failure location of the frame's allocation: segment 0001 is this module.
const uint16_t kSegment = 0x0001;
const uint16_t kFrameAllocation = 0x0004;

}  // namespace

void RunDemo() {
  StartConsole();
  ClearConsole();
  SetGraphicsMode();
  FrameBuffer = AllocateBlock(kFrameBytes);
  if (!FrameBuffer) RunError(kOutOfMemory, kSegment, kFrameAllocation, "frame");
  LoadPicture("tex.scr");
  LoadPalette("tex.pal");
  SetPalette(CurrentPalette);
  ShowFrame(FrameBuffer, VideoMemory);
  WaitForKey();

  LoadFont("font.vga", true);
  DrawSamplePage();
  ShowFrame(FrameBuffer, VideoMemory);
  WaitForKey();

  // The backdrop lives only in the frame: reading it again wipes the page.
  LoadPicture("tex.scr");
  LoadFont("broadway.fnt", false);
  DrawSamplePage();
  ShowFrame(FrameBuffer, VideoMemory);
  // The key that ends the last wait is left for whoever reads next.
  while (!IsKeyWaiting()) {
  }

  SetTextMode();
  ReleaseBlock(FrameBuffer, kFrameBytes);
  FrameBuffer = nullptr;
  WriteConsoleLine(":)");
  ExitProgram(0);
}
