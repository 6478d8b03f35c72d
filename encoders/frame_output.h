// SPDX-License-Identifier: Zlib
#pragma once

// What the encoders of every protocol (cells.h, kitty.h, sixel.h) share:
// the picture they take, where it goes on the terminal, and where its bytes
// go. Every encoding from home is wrapped in one synchronised update
// (CSI ? 2026 h ... l), which terminals without it ignore; one at the
// cursor is drawn as it comes, as the text around it is. The encoders
// depend on their arguments alone; the demo's 320x200 forms share scratch
// space and are not reentrant.

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "byte_sink.h"
#include "picture.h"
#include "put.h"

// Where the picture goes on the terminal.
enum TtyPlacement : uint8_t {
  // Over the screen from its top-left corner, the cursor left where the
  // picture leaves it: the demo's, which owns the screen.
  kFromHome,
  // At the cursor, which ends at the start of the line below the picture,
  // the attributes reset, so that what is printed next (a shell's prompt)
  // follows it and nothing above it is touched. Pictures taller than the
  // space below scroll the screen as text would.
  kAtCursor,
};

// Where an encoding goes: a buffer the caller owns, handed to flush each
// time the next piece would not fit and once at the end, so that flush gets
// the whole encoding, in order, in one part or more. A piece is a row of
// cells, a chunk of a kitty image, a sixel register's line of a band.
struct FrameOutput {
  uint8_t* bytes;
  size_t capacity;  // at least kFramePieceBytes
  ByteSink flush;
  void* context;
};

// The largest piece: a row of 320 cells, at most 40 bytes each (both
// colours, "\e[38;2;255;255;255;48;2;255;255;255m", and a three-byte
// glyph), and the CR LF before it. Every other piece is smaller: a kitty
// chunk 4224 bytes, the sixel colour registers 5184, a register's line at
// most 1606.
const size_t kFramePieceBytes = kMode13Width * 40 + 2;

// The synchronised update's start (with the move to the top-left corner)
// and end (with the attributes reset), and the end of a picture at the
// cursor (the attributes reset, then the move to the line below).
inline constexpr char kBeginUpdate[] = "\x1b[?2026h\x1b[H";
inline constexpr char kEndUpdate[] = "\x1b[0m\x1b[?2026l";
inline constexpr char kEndInline[] = "\x1b[0m\r\n";

// Fills the caller's buffer through a raw pointer; Ensure is called once per
// piece with a bound on what follows, so the inner loops never check.
class FrameWriter {
 public:
  explicit FrameWriter(const FrameOutput& out) : out_(out), used_(0) {}
  uint8_t* Ensure(size_t bytes) {
    if (used_ + bytes > out_.capacity) Flush();
    return out_.bytes + used_;
  }
  void Commit(uint8_t* end) { used_ = static_cast<size_t>(end - out_.bytes); }
  void Put(const char* text) {
    size_t length = strlen(text);
    memcpy(Ensure(length), text, length);
    used_ += length;
  }
  void Flush() {
    if (used_) out_.flush(out_.bytes, used_, out_.context);
    used_ = 0;
  }

 private:
  const FrameOutput& out_;
  size_t used_;
};

// ";R;G;B" of 0xRRGGBB, into a piece Ensure made room for: at most 12
// bytes. The other writers are put.h's.
inline uint8_t* PutRgb(uint8_t* p, uint32_t rgb) {
  *p++ = ';';
  p = PutDecimalByte(p, static_cast<uint8_t>(rgb >> 16));
  *p++ = ';';
  p = PutDecimalByte(p, static_cast<uint8_t>(rgb >> 8));
  *p++ = ';';
  return PutDecimalByte(p, static_cast<uint8_t>(rgb));
}

// What a picture starts and ends with for a placement.
inline const char* BeginUpdate(TtyPlacement placement) { return placement == kFromHome ? kBeginUpdate : ""; }
inline const char* EndUpdate(TtyPlacement placement) { return placement == kFromHome ? kEndUpdate : kEndInline; }
