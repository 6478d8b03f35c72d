// SPDX-License-Identifier: Zlib
#include "terminal_output.h"

#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "encoders/ansi.h"
#include "encoders/capabilities.h"
#include "encoders/cells.h"
#include "encoders/kitty.h"
#include "encoders/sixel.h"
#include "output_file.h"
#include "terminal/detection.h"

namespace {

const char* Environment(const char* name) { return getenv(name); }

// The encoders' pieces, handed to the caller's write as they come.
struct StandardOutput {
  uint8_t* bytes;
  FrameOutput out;
  TerminalWrite* write;
  void* context;
  bool failed;
};

// The encoders' sink returns nothing, so a failed write can't stop them: the first failure is
// remembered here, the pieces after it are dropped, and the encoder runs on to its end.
void WritePiece(const uint8_t* bytes, size_t count, void* context) {
  StandardOutput* output = static_cast<StandardOutput*>(context);
  if (!output->failed && !output->write(output->context, bytes, count)) output->failed = true;
}

bool WriteStandardOutput(void*, const uint8_t* bytes, size_t count) { return WriteAll(1, bytes, count); }

// A buffer of at least capacity bytes (kFramePieceBytes at the least).
bool OpenOutput(StandardOutput* output, size_t capacity, TerminalWrite* write, void* context) {
  if (capacity < kFramePieceBytes) capacity = kFramePieceBytes;
  output->bytes = static_cast<uint8_t*>(malloc(capacity));
  // The sink's context is output's own address, so the struct must stay where it is, neither
  // copied nor moved, until the encoder is done.
  output->out = FrameOutput{output->bytes, capacity, WritePiece, output};
  output->write = write;
  output->context = context;
  output->failed = false;
  // On false there is no buffer to free, so CloseOutput is due only after a true.
  return output->bytes != nullptr;
}

bool CloseOutput(StandardOutput* output) {
  free(output->bytes);
  return !output->failed;
}

// 0 when the width can't be read, which DrawCells takes as no limit.
uint32_t TerminalColumns() {
  winsize size = {};
  return ioctl(1, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

// A cell row longer than the terminal would wrap onto the rows below it, so
// the picture is cut at the terminal's right edge, as a terminal clips a
// sixel picture.
bool DrawCells(IndexedPicture picture, uint8_t colours, TerminalWrite* write, void* context) {
  uint32_t columns = TerminalColumns();
  // Only this copy's width shrinks; its stride still steps over whole rows. A picture 200 pixels
  // wide on 80 columns shows the first 80 of each row.
  if (columns > 0 && picture.width > columns) picture.width = columns;
  const bool spaces = !LocaleIsUtf8() || LinuxConsole(Environment);
  StandardOutput output;
  // DrawAnsi brings its own buffer, so bytes and out stay unset; CloseOutput must not be called
  // here, as it would free a garbage pointer.
  output.write = write;
  output.context = context;
  output.failed = false;
  DrawAnsi(picture, static_cast<AnsiColours>(colours), spaces, WritePiece, &output);
  return !output.failed;
}

bool DrawSixel(const IndexedPicture& picture, TerminalWrite* write, void* context) {
  uint64_t* scratch = static_cast<uint64_t*>(malloc(SixelScratchBytes(picture, picture.width)));
  StandardOutput output;
  // Scratch is tested first, so a failure leaves at most scratch to free. A picture 320 wide asks
  // for 320 + 64 + 5120 = 5504 bytes.
  if (!scratch || !OpenOutput(&output, size_t{picture.width} + 64 + 256 * 20, write, context)) {
    free(scratch);
    return false;
  }
  EncodeSixel(picture, picture.width, picture.height, kAtCursor, reinterpret_cast<uint8_t*>(scratch), output.out);
  free(scratch);
  return CloseOutput(&output);
}

// What the terminal answered ChooseTerminalDrawing, if it was asked.
TerminalCapabilities gAnswered;

}  // namespace

TerminalDrawing ChooseTerminalDrawing(TerminalDrawing asked) {
  if (asked != kDrawBest) return asked;
  bool multiplexed = Multiplexed(Environment);
  // Tested before AskTerminal, so that no question is sent in these cases.
  if (multiplexed || LinuxConsole(Environment) || !isatty(1)) return kDrawCells;
  // Kept for TerminalCellHeight, so ReadableScale uses the answer only when called after this.
  TerminalCapabilities found = gAnswered = AskTerminal();
  switch (ChooseGraphics(true, kBlocks, found, multiplexed)) {
    case kKitty:
      return kDrawKitty;
    case kSixel:
      return kDrawSixel;
    default:
      return kDrawCells;
  }
}

// Decided from the environment alone: false says no kitty reply is taken into account.
uint8_t TerminalColours() { return Only256Colours(Environment, false) ? kAnsi256 : kAnsiTruecolour; }

uint32_t TerminalWidth(TerminalDrawing how) {
  winsize size = {};
  if (ioctl(1, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 0;
  if (how == kDrawCells) return size.ws_col;
  // Without a pixel width, 100 columns count as 800 pixels.
  return size.ws_xpixel > 0 ? size.ws_xpixel : 8u * size.ws_col;
}

uint32_t ReadableScale(TerminalDrawing how, uint32_t lineHeight) {
  const uint32_t rowPixels = how != kDrawCells ? TerminalCellHeight(16) : 2;
  if (lineHeight == 0) return 1;
  const uint32_t scale = (2 * rowPixels + lineHeight - 1) / lineHeight;
  return scale < 1 ? 1 : scale > 64 ? 64 : scale;
}

bool EncodePicture(const IndexedPicture& picture, TerminalDrawing how, uint8_t colours, TerminalWrite* write,
                   void* context) {
  // Whatever isn't sixel comes out as cells, kDrawKitty included; kitty output goes through
  // EncodePngWithKitty.
  return how == kDrawSixel ? DrawSixel(picture, write, context) : DrawCells(picture, colours, write, context);
}

bool EncodePngWithKitty(const uint8_t* png, size_t size, TerminalWrite* write, void* context) {
  StandardOutput output;
  if (!OpenOutput(&output, kFramePieceBytes, write, context)) return false;
  EncodeKittyPng(png, size, CellGrid{0, 0}, kAtCursor, output.out);
  return CloseOutput(&output);
}

bool DrawPicture(const IndexedPicture& picture, TerminalDrawing how, uint8_t colours) {
  return EncodePicture(picture, how, colours, WriteStandardOutput, nullptr);
}

bool DrawPngWithKitty(const uint8_t* png, size_t size) { return EncodePngWithKitty(png, size, WriteStandardOutput, nullptr); }

uint32_t TerminalCellHeight(uint32_t fallback) {
  if (gAnswered.cellHeight) return gAnswered.cellHeight;
  winsize size = {};
  // Fewer pixels than rows, as when the height is reported as 0, would divide to 0; past this test
  // the result is at least 1, such as 390 / 24 = 16.
  if (ioctl(1, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_ypixel < size.ws_row) return fallback;
  return size.ws_ypixel / size.ws_row;
}
