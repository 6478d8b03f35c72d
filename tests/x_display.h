// SPDX-License-Identifier: Zlib
#pragma once

// A private X server for tests that put the program, or a terminal emulator
// running it, on a screen, and the screenshots read back from it.

#include <stdint.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "fixtures.h"

// 0xRRGGBB per pixel, row-major.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// An Xvfb of its own, on the display number it picks (-displayfd), so that
// tests running side by side never share one; it ends with the object.
class XServer {
 public:
  // screen: Xvfb's WIDTHxHEIGHTxDEPTH.
  bool Start(const std::string& screen);
  const std::string& display() const { return display_; }

  // Runs a client of this display to its end, at most milliseconds.
  ProcessResult Run(const std::vector<std::string>& argv, int milliseconds) const;

  // A screenshot with xwd of one window, or of the whole screen where
  // window is empty, through the file path; no pixels when it failed.
  RgbImage Shot(const std::string& window, const std::string& path) const;

 private:
  std::unique_ptr<Child> server_;
  std::string display_;
};

// A terminal emulator that draws pictures, run on an XServer with a
// program's argv after command: xterm as a VT340 (sixel) and kitty (its
// graphics protocol, drawn with software GL), each 80x24 cells at the
// screen's top-left corner.
struct PictureTerminal {
  const char* name;
  std::vector<std::string> command;
  Environment environment;
};
void PrintTo(const PictureTerminal& t, std::ostream* os);

// Starts a terminal emulator on server: command (its name looked up on
// PATH) with program after it, in environment, detached in folder with its
// own output in the folder's emulator.txt.
std::unique_ptr<Child> StartTerminal(const XServer& server, const std::vector<std::string>& command,
                                     const Environment& environment, const ScratchFolder& folder,
                                     const std::vector<std::string>& program);
std::vector<PictureTerminal> PictureTerminals();
