// SPDX-License-Identifier: Zlib
// The picture, palette and font loaders through the platform layer, over
// any file contents and any length the length query may report.
//
// Input: byte 0 picks the load (bits 0-1: picture, palette, font with header,
// font without) and, with bit 2 set, a length query that tells the truth;
// otherwise bytes 1-4 are the length it reports (little-endian). The rest is
// the file, written to disk and read through the POSIX file calls, so a read
// past its destination is the sanitizer's to see.
//
// What must hold: the run ends exactly where the model below says, with its
// code, location and report; a load that returns leaves the file's bytes in
// its destination; no read asks for more than its destination holds.

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "display.h"
#include "font.h"
#include "machine/test_hooks.h"
#include "posix/posix_host.h"
#include "../recording_host.h"

namespace {

void Require(bool holds, const char* what) {
  if (holds) return;
  fprintf(stderr, "loader_fuzz: %s\n", what);
  abort();
}

enum Load { kPicture, kPalette, kFontWithHeader, kBareFont };

struct Outcome {
  int status;  // 0: the load returned
  uint16_t segment, offset;
};

bool truthfulLength;
uint32_t reportedLength;
uint8_t ReportLength(FileHandle handle, uint32_t* length) {
  uint8_t code = PosixFileLength(handle, length);
  if (!truthfulLength) *length = reportedLength;
  return code;
}

// The one block a font load allocates, to hold its reads against.
FarBytes fontBlock;
uint16_t fontBlockBytes;
FarBytes AllocateRecorded(uint16_t bytes) {
  FarBytes block = HeapAllocateBlock(bytes);
  fontBlock = block;
  fontBlockBytes = bytes;
  return block;
}

uint8_t CheckedRead(FileHandle handle, FarBytes destination, uint16_t count, uint16_t* delivered) {
  if (destination == FrameBuffer)
    Require(count <= kFrameBytes, "a read asks for more than the frame holds");
  else if (destination == CurrentPalette.rgb)
    Require(count <= sizeof CurrentPalette.rgb, "a read asks for more than the palette holds");
  else if (destination == fontBlock)
    Require(count <= fontBlockBytes, "a read asks for more than the font block holds");
  else
    Require(count <= kFontHeaderBytes, "a read asks for more than the header holds");
  return PosixReadFile(handle, destination, count, delivered);
}

// A failure leaves its file open for the exit to close; the next input
// closes it instead.
FileHandle openFile = -1;
uint8_t OpenRecorded(const char* name, FileHandle* handle) {
  uint8_t code = PosixOpenFile(name, handle);
  if (code == 0) openFile = *handle;
  return code;
}
uint8_t CloseRecorded(FileHandle handle) {
  openFile = -1;
  return PosixCloseFile(handle);
}

HostServices host;
PlatformTable table;
std::string filePath;

// Where each load must end, by the file's true size and the reported length.
Outcome Expected(Load load, size_t fileBytes, uint32_t length) {
  switch (load) {
    case kPicture:
      return fileBytes < kFrameBytes ? Outcome{100, 2, 0x11} : Outcome{0, 0, 0};
    case kPalette:
      return fileBytes < 768 ? Outcome{100, 2, 0x21} : Outcome{0, 0, 0};
    case kFontWithHeader:
    case kBareFont: {
      if (length > 0xFFFF) return Outcome{201, 3, 0x12};
      const bool header = load == kFontWithHeader;
      if (header && (length < kFontHeaderBytes || fileBytes < kFontHeaderBytes))
        return Outcome{100, 3, 0x14};
      if (fileBytes < length) return Outcome{100, 3, 0x15};
      return Outcome{0, 0, 0};
    }
  }
  return Outcome{-1, 0, 0};
}

bool WriteWhole(const char* path, const uint8_t* bytes, size_t count) {
  int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool whole = WriteAll(fd, bytes, count) || count == 0;
  return close(fd) == 0 && whole;
}

void RemoveFolder() {
  unlink(filePath.c_str());
  rmdir(filePath.substr(0, filePath.rfind('/')).c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/textfx-fuzz-XXXXXX";
  Require(mkdtemp(&pattern[0]) != nullptr, "mkdtemp failed");
  filePath = pattern + "/data";
  atexit(RemoveFolder);
  host = RecordingHost();
  host.OpenFile = OpenRecorded;
  host.CloseFile = CloseRecorded;
  host.FileLength = ReportLength;
  host.ReadFile = CheckedRead;
  host.AllocateBlock = AllocateRecorded;
  table = HeadlessPlatform;
  table.host = &host;
  InstallPlatform(&table);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  const Load load = static_cast<Load>(data[0] & 3);
  truthfulLength = data[0] & 4;
  reportedLength = static_cast<uint32_t>(data[1] | data[2] << 8 | data[3] << 16) |
                   static_cast<uint32_t>(data[4]) << 24;
  const uint8_t* file = data + 5;
  const size_t fileBytes = size - 5;
  Require(WriteWhole(filePath.c_str(), file, fileBytes), "cannot write the data file");
  const uint32_t length = truthfulLength ? static_cast<uint32_t>(fileBytes) : reportedLength;

  FrameBuffer = HeapAllocateBlock(kFrameBytes);
  Require(FrameBuffer != nullptr, "no frame");
  memset(FrameBuffer, 0xC3, kFrameBytes);
  CurrentFont = Font{nullptr, 0};
  fontBlock = nullptr;
  const bool ended = EndsRun([load] {
    switch (load) {
      case kPicture: LoadPicture(filePath.c_str()); break;
      case kPalette: LoadPalette(filePath.c_str()); break;
      case kFontWithHeader: LoadFont(filePath.c_str(), true); break;
      case kBareFont: LoadFont(filePath.c_str(), false); break;
    }
  });

  const Outcome expected = Expected(load, fileBytes, length);
  Require(ended == (expected.status != 0), "the load ended the run where it should not, or not");
  Require((ended ? LastExit().status : 0) == expected.status, "wrong exit status");
  if (ended) {
    char line[64];
    snprintf(line, sizeof line, "Runtime error %03d at %04X:%04X.\r\n", expected.status,
             expected.segment, expected.offset);
    Require(LastExit().report == line, "wrong report");
    Require(CurrentFont.glyphs == nullptr, "a failed load changed the current font");
  } else {
    switch (load) {
      case kPicture:
        Require(memcmp(FrameBuffer, file, kFrameBytes) == 0, "the frame is not the file");
        break;
      case kPalette:
        Require(memcmp(CurrentPalette.rgb, file, 768) == 0, "the palette is not the file");
        break;
      case kFontWithHeader:
      case kBareFont: {
        const size_t skip = load == kFontWithHeader ? kFontHeaderBytes : 0;
        Require(CurrentFont.glyphs == fontBlock && fontBlockBytes == length,
                "the current font is not the block of the file's length");
        Require(CurrentFont.tableBytes == length - skip, "wrong table length");
        Require(memcmp(CurrentFont.glyphs, file + skip, CurrentFont.tableBytes) == 0,
                "the table is not the file");
        break;
      }
    }
  }
  if (openFile >= 0) CloseRecorded(openFile);
  ReleaseAllBlocks();
  FrameBuffer = nullptr;
  CurrentFont = Font{nullptr, 0};
  return 0;
}
