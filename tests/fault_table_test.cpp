// SPDX-License-Identifier: Zlib
// Every test the run makes, failed in turn: each open, length query, read,
// close and allocation of a whole demo run, and the farewell write, with
// each error the call can meet, and the length query made to lie. Each must
// end the run at once with its code and its location, and the locations and
// codes must be those docs/failures.md lists.

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "demo.h"
#include "display.h"
#include "fixtures.h"
#include "font.h"
#include "machine/test_hooks.h"
#include "posix/posix_host.h"
#include "recording_host.h"

namespace {

// The calls of a complete run in order, as the fault host records them, and
// the location whose report a failure of each must give. The clear at the
// start writes the text screen too but is not tested: its failure changes
// nothing.
struct Step {
  const char* call;
  const char* location;
};
const Step kRunSteps[] = {
    {"write", nullptr},
    {"allocate 64000", "0001:0004"},
    {"open tex.scr", "0002:0010"},
    {"read tex.scr", "0002:0011"},
    {"close tex.scr", "0002:0012"},
    {"open tex.pal", "0002:0020"},
    {"read tex.pal", "0002:0021"},
    {"close tex.pal", "0002:0022"},
    {"open font.vga", "0003:0010"},
    {"length font.vga", "0003:0011"},
    {"allocate 4114", "0003:0013"},
    {"read font.vga", "0003:0014"},
    {"read font.vga", "0003:0015"},
    {"close font.vga", "0003:0016"},
    {"open tex.scr", "0002:0010"},
    {"read tex.scr", "0002:0011"},
    {"close tex.scr", "0002:0012"},
    {"open broadway.fnt", "0003:0010"},
    {"length broadway.fnt", "0003:0011"},
    {"allocate 4096", "0003:0013"},
    {"read broadway.fnt", "0003:0015"},
    {"close broadway.fnt", "0003:0016"},
    {"write", "0004:0010"},
};

// A read that delivers one byte less than asked, without an error.
const int kShort = 1000;

// The errors each kind of call can meet, as the POSIX host maps errno: an
// open every refusal of open(2) and fstat(2), a read EISDIR, ENXIO, EIO and
// the rest, a length query or a close EIO and the like; an allocation only
// runs out, and a write to the terminal fails as a whole.
const std::map<std::string, std::vector<int>> kErrors = {
    {"open", {kFileNotFound, kPathNotFound, kNoFreeHandle, kAccessDenied, kDriveNotReady,
              kGeneralFailure}},
    {"length", {kGeneralFailure}},
    {"read", {kAccessDenied, kDriveNotReady, kReadFault, kGeneralFailure, kShort}},
    {"close", {kGeneralFailure}},
    {"allocate", {kOutOfMemory}},
    {"write", {kGeneralFailure}},
};

std::vector<std::string> calls;
std::map<FileHandle, std::string> openFiles;
int failAt = -1;     // index into calls of the call that fails
int failWith = 0;    // its code, or kShort
std::map<std::string, uint32_t> lies;  // length a file's query reports

// Records the call; true when it is the one to fail.
bool Fails(const std::string& call) {
  calls.push_back(call);
  return static_cast<int>(calls.size()) - 1 == failAt;
}

uint8_t FaultOpen(const char* name, FileHandle* handle) {
  if (Fails(std::string("open ") + name)) return static_cast<uint8_t>(failWith);
  uint8_t code = PosixOpenFile(name, handle);
  if (code == 0) openFiles[*handle] = name;
  return code;
}
uint8_t FaultLength(FileHandle handle, uint32_t* length) {
  const std::string& name = openFiles[handle];
  if (Fails("length " + name)) return static_cast<uint8_t>(failWith);
  uint8_t code = PosixFileLength(handle, length);
  if (lies.count(name)) *length = lies[name];
  return code;
}
uint8_t FaultRead(FileHandle handle, FarBytes destination, uint16_t count, uint16_t* delivered) {
  if (Fails("read " + openFiles[handle])) {
    if (failWith == kShort) return PosixReadFile(handle, destination, count - 1, delivered);
    *delivered = 0;
    return static_cast<uint8_t>(failWith);
  }
  return PosixReadFile(handle, destination, count, delivered);
}
uint8_t FaultClose(FileHandle handle) {
  std::string name = openFiles[handle];
  openFiles.erase(handle);
  uint8_t code = PosixCloseFile(handle);
  return Fails("close " + name) ? static_cast<uint8_t>(failWith) : code;
}
FarBytes FaultAllocate(uint16_t size) {
  if (Fails("allocate " + std::to_string(size))) return nullptr;
  return HeapAllocateBlock(size);
}
uint8_t FaultWrite(uint8_t, uint8_t) {
  return Fails("write") ? static_cast<uint8_t>(failWith) : 0;
}
struct Outcome {
  int status;
  std::string report;
  std::string reason;
  std::vector<std::string> calls;
  uint8_t videoMode;
};

class FaultTable : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.WriteDemoFiles();
    ASSERT_TRUE(getcwd(previous_, sizeof previous_));
    ASSERT_EQ(chdir(folder_.path().c_str()), 0);
    host_ = RecordingHost();
    host_.OpenFile = FaultOpen;
    host_.FileLength = FaultLength;
    host_.ReadFile = FaultRead;
    host_.CloseFile = FaultClose;
    host_.AllocateBlock = FaultAllocate;
    table_ = HeadlessPlatform;
    table_.TextChanged = FaultWrite;
    table_.host = &host_;
  }
  void TearDown() override {
    ASSERT_EQ(chdir(previous_), 0);
    InstallPlatform(saved_);
  }

  Outcome Run(int at, int code) {
    setenv("TEXTFX_KEYS", "a b c", 1);
    EXPECT_EQ(HeadlessPlatform.Open(), kOpened);
    calls.clear();
    failAt = at;
    failWith = code;
    FlushKeys();
    ClearBreakFlag();
    FrameBuffer = nullptr;
    CurrentFont = Font{nullptr, 0};
    saved_ = InstallPlatform(&table_);
    EndsRun(RunDemo);
    const RecordedExit& end = LastExit();
    Outcome outcome{end.status, end.report, end.reason, calls, Machine().videoMode};
    // A failure leaves its file open and its blocks allocated for the exit.
    for (const auto& [handle, name] : openFiles) close(handle);
    openFiles.clear();
    ReleaseAllBlocks();
    return outcome;
  }

  ScratchFolder folder_;
  char previous_[4096];
  HostServices host_;
  PlatformTable table_;
  const PlatformTable* saved_ = nullptr;
};

std::string Report(int code, const std::string& location) {
  char line[64];
  snprintf(line, sizeof line, "Runtime error %03d at %s.\r\n", code, location.c_str());
  return line;
}

// The lists of docs/failures.md, under "Codes" and "Locations": every code and
// every location (a row such as "| 0002:0010 / 0011 / 0012 | ..." gives three).
void DocumentedLists(std::set<std::string>* locations, std::set<int>* codes) {
  std::istringstream page(ReadFileText(std::string(TEXTFX_SOURCE_DIR) + "/docs/failures.md"));
  const std::regex locationRow(R"(^\| ([0-9A-F]{4}):([0-9A-F]{4}((?: / [0-9A-F]{4})*)) \|)");
  const std::regex codeRow(R"(^\| ([0-9]{1,3}) \|)");
  bool inSection = false;
  for (std::string line; std::getline(page, line);) {
    if (line.rfind("## ", 0) == 0) inSection = line == "## Codes" || line == "## Locations";
    if (!inSection) continue;
    std::smatch match;
    if (std::regex_search(line, match, codeRow)) codes->insert(std::stoi(match[1]));
    if (!std::regex_search(line, match, locationRow)) continue;
    const std::string segment = match[1];
    std::istringstream offsets(match[2].str());
    for (std::string offset; std::getline(offsets, offset, '/');) {
      offset.erase(0, offset.find_first_not_of(' '));
      offset.erase(offset.find_last_not_of(' ') + 1);
      locations->insert(segment + ":" + offset);
    }
  }
}

TEST_F(FaultTable, EveryFailureEndsTheRunWithItsCodeAtItsLocation) {
  Outcome clean = Run(-1, 0);
  ASSERT_EQ(clean.status, 0) << clean.report;
  std::vector<std::string> expectedCalls;
  for (const Step& step : kRunSteps) expectedCalls.push_back(step.call);
  ASSERT_EQ(clean.calls, expectedCalls) << "the run's calls are not the table's";

  std::set<std::string> locations;
  std::set<int> codes;
  for (size_t at = 0; at < std::size(kRunSteps); ++at) {
    const Step& step = kRunSteps[at];
    const std::string kind = std::string(step.call).substr(0, std::string(step.call).find(' '));
    for (int error : kErrors.at(kind)) {
      SCOPED_TRACE(std::string(step.call) + " (call " + std::to_string(at) + ") fails with " +
                   std::to_string(error));
      Outcome run = Run(static_cast<int>(at), error);
      if (!step.location) {
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.report, "");
        continue;
      }
      const int code = error == kShort ? kShortRead : error;
      EXPECT_EQ(run.status, code);
      EXPECT_EQ(run.report, Report(code, step.location));
      EXPECT_EQ(run.calls.size(), at + 1) << "a call after the failure";
      EXPECT_FALSE(run.reason.empty());
      // The display stays as it is: in graphics mode up to the switch back.
      EXPECT_EQ(run.videoMode, at + 1 == std::size(kRunSteps) ? kTextMode : kGraphicsMode);
      locations.insert(step.location);
      codes.insert(code);
    }
  }

  // The length query made to lie about each font: the reads still ask for
  // no more than the block holds, and the load fails where the lie shows.
  struct Lie {
    const char* file;
    uint32_t length;
    int status;
    const char* location;
  };
  const Lie kLies[] = {
      {"font.vga", 0, kShortRead, "0003:0014"},     {"font.vga", 17, kShortRead, "0003:0014"},
      {"font.vga", 5000, kShortRead, "0003:0015"},  {"font.vga", 65536, kFileTooLong, "0003:0012"},
      {"font.vga", 100, 0, nullptr},                {"broadway.fnt", 0, 0, nullptr},
      {"broadway.fnt", 4097, kShortRead, "0003:0015"},
      {"broadway.fnt", 0xFFFFFFFF, kFileTooLong, "0003:0012"},
  };
  for (const Lie& lie : kLies) {
    SCOPED_TRACE(std::string(lie.file) + " said to hold " + std::to_string(lie.length));
    lies = {{lie.file, lie.length}};
    Outcome run = Run(-1, 0);
    lies.clear();
    EXPECT_EQ(run.status, lie.status);
    EXPECT_EQ(run.report, lie.location ? Report(lie.status, lie.location) : "");
    if (lie.location) {
      locations.insert(lie.location);
      codes.insert(lie.status);
    }
  }

  std::set<std::string> documentedLocations;
  std::set<int> documentedCodes;
  DocumentedLists(&documentedLocations, &documentedCodes);
  EXPECT_EQ(locations, documentedLocations) << "docs/failures.md's locations and the reports differ";
  EXPECT_EQ(codes, documentedCodes) << "docs/failures.md's codes and the reports differ";
}

}  // namespace
