// SPDX-License-Identifier: Zlib
#include "font.h"

#include "display.h"

Font CurrentFont = {nullptr, 0};

namespace {

// Failure locations: segment 0003 is this module, one offset per test.
const uint16_t kSegment = 0x0003;
const uint16_t kOpen = 0x0010;
const uint16_t kLength = 0x0011;
const uint16_t kTooLong = 0x0012;
const uint16_t kAllocate = 0x0013;
const uint16_t kHeaderRead = 0x0014;
const uint16_t kTableRead = 0x0015;
const uint16_t kClose = 0x0016;

}  // namespace

void LoadFont(const char* name, bool hasHeader) {
  FileHandle file;
  uint8_t code = OpenFile(name, &file);
  if (code) RunError(code, kSegment, kOpen, name);

  uint32_t fileLength = 0;
  code = FileLength(file, &fileLength);
  if (code) RunError(code, kSegment, kLength, name);
  // The kept length is a 16-bit count; a longer file would be cut short
  // silently, so it is refused instead.
  if (fileLength > 0xFFFF) RunError(kFileTooLong, kSegment, kTooLong, name);
  uint16_t length = static_cast<uint16_t>(fileLength);

  FarBytes block = AllocateBlock(length);
  if (!block) RunError(kOutOfMemory, kSegment, kAllocate, name);

  uint16_t tableBytes = length;
  if (hasHeader) {
    // A character device, a pipe or a file that grew since the query can
    // deliver more than the length says; the header read would take its 18
    // bytes, and the table count below would wrap to nearly 65536 for a
    // block that small. The header cannot be there whole, so it fails as
    // its read would, before anything is read.
    if (length < kFontHeaderBytes) RunError(kShortRead, kSegment, kHeaderRead, name);
    uint8_t header[kFontHeaderBytes];
    ReadExactly(name, file, (FarBytes)header, kFontHeaderBytes, kSegment, kHeaderRead);
    tableBytes = static_cast<uint16_t>(length - kFontHeaderBytes);
  }
  ReadExactly(name, file, block, tableBytes, kSegment, kTableRead);

  code = CloseFile(file);
  if (code) RunError(code, kSegment, kClose, name);

  // A font block lies among the program's own data (font.h).
  CurrentFont.glyphs = (const uint8_t*)block;
  CurrentFont.tableBytes = tableBytes;
}
