// SPDX-License-Identifier: Zlib
// The picture, palette and font loaders: how each bad data file ends the run,
// and what a load leaves in the frame, the palette and the current font.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "display.h"
#include "fixtures.h"
#include "font.h"
#include "machine/test_hooks.h"
#include "pc/key_names.h"
#include "posix/posix_host.h"
#include "recording_host.h"

namespace {

// Checks the loaders in two ways. The table-driven suite spoils one file of a good set, runs the
// whole program in that folder as a separate process, and compares its exit status, output and
// number of captured screens. The Load fixture calls the loaders inside the test process, over a
// copied platform table and a fresh heap, to inspect memory that a finished process no longer
// shows. One of its tests replaces two host services through the fixture, and those replacements
// communicate through globals that must be reset before each case.
Bytes Pattern(size_t size, uint8_t seed) {
  Bytes bytes(size);
  // The sequence i * 7 alone repeats after 256 bytes, so i / 251 shifts later stretches and data
  // read from the wrong offset shows. With seed 3, byte 0 is 3 and byte 256 is 4.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + seed + i / 251);
  return bytes;
}

// Counts upward from screen-1.png and stops at the first number missing, so an empty folder gives
// 0 and a file after a gap is not counted.
int CountScreens(const ScratchFolder& capture) {
  int screens = 0;
  while (access(capture.File("screen-" + std::to_string(screens + 1) + ".png").c_str(), F_OK) == 0)
    ++screens;
  return screens;
}

// One bad (or merely unusual) data file, set up in a folder that holds the
// four good ones.
struct FailureCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table can capture nothing and get the folder
  // as their argument.
  void (*prepare)(const ScratchFolder& folder);
  // The limits in the table are one byte under what is needed: 64000 for the frame and 4114 for
  // the first font make 68114, so 68113 fails. The second font's 4096 more make 72210, so 72209
  // fails there.
  const char* heap;        // TEXTFX_HEAP, or null for the default
  const char* deniedFile;  // a file prepare made unreadable, or null
  // For a failed load this is the runtime error number, the same one the report prints with three
  // digits.
  int status;
  const char* report;  // the whole of standard output
  int screens;         // screens shown before the end
};

// GoogleTest finds this by its name and argument type, and prints the case's name instead of the
// raw bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

void Resize(const ScratchFolder& folder, const char* name, size_t size) {
  folder.Write(name, Pattern(size, 3));
}
// The file has to go first, because mkdir fails on a name that exists. A failed ASSERT returns
// from this helper only; the calling test goes on with the failure recorded.
void MakeDirectory(const ScratchFolder& folder, const char* name) {
  ASSERT_EQ(unlink(folder.File(name).c_str()), 0);
  ASSERT_EQ(mkdir(folder.File(name).c_str(), 0755), 0);
}
void Chmod(const ScratchFolder& folder, const char* name, mode_t mode) {
  ASSERT_EQ(chmod(folder.File(name).c_str(), mode), 0);
}
void Remove(const ScratchFolder& folder, const char* name) {
  ASSERT_EQ(unlink(folder.File(name).c_str()), 0);
}

const char kOk[] = "";

// The screens column tells how far a run got: a picture or palette failure ends it before the
// first screen, a font.vga failure after one, a broadway.fnt failure after two, and a complete run
// shows three. Sizes sit on both sides of each limit: 64000 for the picture, 768 for the palette,
// 18 for the font header and 65535 for a font file.
const FailureCase kFailureCases[] = {
    {"PictureMissing", [](const ScratchFolder& f) { Remove(f, "tex.scr"); }, nullptr, nullptr, 2,
     "Runtime error 002 at 0002:0010.\r\n", 0},
    {"PictureOneByteShort", [](const ScratchFolder& f) { Resize(f, "tex.scr", 63999); }, nullptr,
     nullptr, 100, "Runtime error 100 at 0002:0011.\r\n", 0},
    {"PictureEmpty", [](const ScratchFolder& f) { Resize(f, "tex.scr", 0); }, nullptr, nullptr,
     100, "Runtime error 100 at 0002:0011.\r\n", 0},
    {"PictureLonger", [](const ScratchFolder& f) { Resize(f, "tex.scr", 70000); }, nullptr,
     nullptr, 0, kOk, 3},
    {"PictureIsDirectory", [](const ScratchFolder& f) { MakeDirectory(f, "tex.scr"); }, nullptr,
     nullptr, 5, "Runtime error 005 at 0002:0010.\r\n", 0},
    {"PictureUnreadable", [](const ScratchFolder& f) { Chmod(f, "tex.scr", 0); }, nullptr,
     "tex.scr", 5, "Runtime error 005 at 0002:0010.\r\n", 0},
    {"PictureReadOnly", [](const ScratchFolder& f) { Chmod(f, "tex.scr", 0444); }, nullptr,
     nullptr, 0, kOk, 3},
    // A path that runs through a file, not a folder.
    {"PicturePathNotFound",
     [](const ScratchFolder& f) {
       Remove(f, "tex.scr");
       // The link's target is relative to the folder, so it resolves through tex.pal, a regular
       // file. The open then fails because a path component is not a directory, which is reported
       // as error 3 rather than the 2 of a missing file.
       ASSERT_EQ(symlink("tex.pal/tex.scr", f.File("tex.scr").c_str()), 0);
     },
     nullptr, nullptr, 3, "Runtime error 003 at 0002:0010.\r\n", 0},
    {"PaletteMissing", [](const ScratchFolder& f) { Remove(f, "tex.pal"); }, nullptr, nullptr, 2,
     "Runtime error 002 at 0002:0020.\r\n", 0},
    {"PaletteOneByteShort", [](const ScratchFolder& f) { Resize(f, "tex.pal", 767); }, nullptr,
     nullptr, 100, "Runtime error 100 at 0002:0021.\r\n", 0},
    {"PaletteEmpty", [](const ScratchFolder& f) { Resize(f, "tex.pal", 0); }, nullptr, nullptr,
     100, "Runtime error 100 at 0002:0021.\r\n", 0},
    {"PaletteLonger", [](const ScratchFolder& f) { Resize(f, "tex.pal", 769); }, nullptr, nullptr,
     0, kOk, 3},
    {"PaletteIsDirectory", [](const ScratchFolder& f) { MakeDirectory(f, "tex.pal"); }, nullptr,
     nullptr, 5, "Runtime error 005 at 0002:0020.\r\n", 0},
    {"FontMissing", [](const ScratchFolder& f) { Remove(f, "font.vga"); }, nullptr, nullptr, 2,
     "Runtime error 002 at 0003:0010.\r\n", 1},
    {"FontShorterThanHeader", [](const ScratchFolder& f) { Resize(f, "font.vga", 17); }, nullptr,
     nullptr, 100, "Runtime error 100 at 0003:0014.\r\n", 1},
    {"FontEmptyWithHeader", [](const ScratchFolder& f) { Resize(f, "font.vga", 0); }, nullptr,
     nullptr, 100, "Runtime error 100 at 0003:0014.\r\n", 1},
    {"FontOfHeaderOnly", [](const ScratchFolder& f) { Resize(f, "font.vga", 18); }, nullptr,
     nullptr, 0, kOk, 3},
    {"FontLonger", [](const ScratchFolder& f) { Resize(f, "font.vga", 5000); }, nullptr, nullptr,
     0, kOk, 3},
    {"FontLongestWithHeader", [](const ScratchFolder& f) { Resize(f, "font.vga", 65535); },
     nullptr, nullptr, 0, kOk, 3},
    {"FontTooLong", [](const ScratchFolder& f) { Resize(f, "font.vga", 65536); }, nullptr,
     nullptr, 201, "Runtime error 201 at 0003:0012.\r\n", 1},
    {"FontIsDirectory", [](const ScratchFolder& f) { MakeDirectory(f, "font.vga"); }, nullptr,
     nullptr, 5, "Runtime error 005 at 0003:0010.\r\n", 1},
    {"FontUnreadable", [](const ScratchFolder& f) { Chmod(f, "font.vga", 0); }, nullptr,
     "font.vga", 5, "Runtime error 005 at 0003:0010.\r\n", 1},
    {"FontReadOnly", [](const ScratchFolder& f) { Chmod(f, "font.vga", 0444); }, nullptr, nullptr,
     0, kOk, 3},
    // The frame takes 64000 bytes; one byte is missing for the first font.
    {"HeapTooSmallForFirstFont", [](const ScratchFolder&) {}, "68113", nullptr, 203,
     "Runtime error 203 at 0003:0013.\r\n", 1},
    {"HeapTooSmallForSecondFont", [](const ScratchFolder&) {}, "72209", nullptr, 203,
     "Runtime error 203 at 0003:0013.\r\n", 2},
    // A character device reports a length of 0 and delivers without end.
    {"FontIsCharacterDevice",
     [](const ScratchFolder& f) {
       Remove(f, "font.vga");
       // The reported length of 0 is less than the 18-byte header, so the load ends with error 100
       // instead of reading from the endless device.
       ASSERT_EQ(symlink("/dev/zero", f.File("font.vga").c_str()), 0);
     },
     nullptr, nullptr, 100, "Runtime error 100 at 0003:0014.\r\n", 1},
    {"BareFontIsCharacterDevice",
     [](const ScratchFolder& f) {
       Remove(f, "broadway.fnt");
       // Without a header a length of 0 is acceptable, so this ends like BareFontEmpty: the run
       // completes.
       ASSERT_EQ(symlink("/dev/zero", f.File("broadway.fnt").c_str()), 0);
     },
     nullptr, nullptr, 0, kOk, 3},
    {"BareFontMissing", [](const ScratchFolder& f) { Remove(f, "broadway.fnt"); }, nullptr,
     nullptr, 2, "Runtime error 002 at 0003:0010.\r\n", 2},
    {"BareFontEmpty", [](const ScratchFolder& f) { Resize(f, "broadway.fnt", 0); }, nullptr,
     nullptr, 0, kOk, 3},
    {"BareFontLongest", [](const ScratchFolder& f) { Resize(f, "broadway.fnt", 65535); }, nullptr,
     nullptr, 0, kOk, 3},
    {"BareFontTooLong", [](const ScratchFolder& f) { Resize(f, "broadway.fnt", 70000); }, nullptr,
     nullptr, 201, "Runtime error 201 at 0003:0012.\r\n", 2},
};

class DataFiles : public ::testing::TestWithParam<FailureCase> {};

// Mode bits deny root nothing. So that the rows about them mean what they
// say (an unreadable file is refused, a read-only one opens because the open
// asks for reading only), a root test runs the program with the effective
// user id of "nobody", which they do bind; the real id stays root, so the
// test takes its own identity back afterwards.
class EffectiveUser {
 public:
  ~EffectiveUser() { Restore(); }
  // Returns true only if the process now runs as nobody and can execute the program. On false the
  // process has kept or regained its old identity, though the folders' modes may have changed.
  bool BecomeNobody(const ScratchFolder& folder, const ScratchFolder& capture) {
    const passwd* nobody = getpwnam("nobody");
    if (!nobody) return false;
    // The modes must change while the process is still root, since nobody does not own these
    // folders. The data folder becomes readable, and the capture folder writable for the screens.
    if (chmod(folder.path().c_str(), 0755) != 0 || chmod(capture.path().c_str(), 0777) != 0)
      return false;
    if (seteuid(nobody->pw_uid) != 0) return false;
    switched_ = true;
    // AT_EACCESS makes the check use the effective id; plain access() would use the real one,
    // still root. The program may lie under a folder that nobody cannot enter, and then the switch
    // is undone.
    if (faccessat(AT_FDCWD, TEXTFX_BINARY, X_OK, AT_EACCESS) == 0) return true;
    Restore();
    return false;
  }

 private:
  void Restore() {
    // The flag makes a second call harmless, as when BecomeNobody has already restored and the
    // destructor runs later.
    if (switched_) {
      EXPECT_EQ(seteuid(0), 0);
    }
    switched_ = false;
  }
  bool switched_ = false;
};

TEST_P(DataFiles, EndTheRunAsTheirFirstFailureSays) {
  const FailureCase& c = GetParam();
  ScratchFolder folder;
  folder.WriteDemoFiles();
  c.prepare(folder);
  ScratchFolder capture;
  // Declared after both folders and so destroyed before them: root is back by the time their
  // destructors run, also when the test skips or an assertion returns early.
  EffectiveUser user;
  // The result is ignored on purpose: if the switch fails, the probe below finds that the denied
  // file still opens and skips just the rows that depend on it.
  if (geteuid() == 0) user.BecomeNobody(folder, capture);
  if (c.deniedFile) {
    // Tries the file under the effective id the test now has. If it opens, the mode bits do not
    // bind this process and the expected error 5 could not occur.
    int fd = open(folder.File(c.deniedFile).c_str(), O_RDONLY);
    if (fd >= 0) {
      close(fd);
      GTEST_SKIP() << "this process reads files whatever their mode";
    }
  }
  std::vector<std::pair<std::string, std::string>> environment = {
      {"TEXTFX_PLATFORM", "headless"}, {"TEXTFX_KEYS", "a b c"}, {"TEXTFX_CAPTURE", capture.path()}};
  if (c.heap) environment.push_back({"TEXTFX_HEAP", c.heap});
  ProcessResult run = RunTextfx(folder.path(), environment);
  EXPECT_EQ(run.status, c.status) << run.err;
  EXPECT_EQ(run.out, c.report);
  EXPECT_EQ(CountScreens(capture), c.screens);
  // A failure leaves the display in graphics mode: no text screen to capture.
  EXPECT_EQ(access(capture.File("console.txt").c_str(), F_OK) == 0, c.status == 0);
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Loaders, DataFiles, ::testing::ValuesIn(kFailureCases),
                         [](const ::testing::TestParamInfo<FailureCase>& info) {
                           return std::string(info.param.name);
                         });

// In-process loads over the headless backend; the end of the run jumps back
// to the test (EndsRun).
class Load : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(getcwd(previous_, sizeof previous_));
    ASSERT_EQ(chdir(folder_.path().c_str()), 0);
    host_ = RecordingHost();
    // A copy, so that pointing it at host_ leaves the shared headless table as it was. Both are
    // members because the installed table is used through its address until TearDown, and a test
    // can still replace a service in host_ after SetUp.
    table_ = HeadlessPlatform;
    table_.host = &host_;
    saved_ = InstallPlatform(&table_);
    CurrentFont = Font{nullptr, 0};
    // The frame comes from the same heap as the fonts, so it counts in HeapBytesInUse().
    FrameBuffer = AllocateBlock(kFrameBytes);
    ASSERT_TRUE(FrameBuffer);
  }
  void TearDown() override {
    // Leaves the scratch folder before folder_ is destroyed, so that the next test's getcwd does
    // not start in a folder that is gone.
    ASSERT_EQ(chdir(previous_), 0);
    InstallPlatform(saved_);
    // This frees the frame and every font block at once, so FrameBuffer and CurrentFont would
    // dangle if they were not cleared afterwards.
    ReleaseAllBlocks();
    FrameBuffer = nullptr;
    CurrentFont = Font{nullptr, 0};
  }

  Bytes Frame() const { return Bytes(FrameBuffer, FrameBuffer + kFrameBytes); }

  ScratchFolder folder_;
  char previous_[4096];
  HostServices host_;
  PlatformTable table_;
  const PlatformTable* saved_ = nullptr;
};

TEST_F(Load, ShortPictureLandsAtTheStartAndLeavesTheRest) {
  Bytes before = Pattern(kFrameBytes, 1);
  std::copy(before.begin(), before.end(), FrameBuffer);
  // The seeds 1 and 9 make file and frame differ by 8 at every position, so each byte of the
  // partial read is seen to land.
  Bytes file = Pattern(1000, 9);
  folder_.Write("tex.scr", file);
  ASSERT_TRUE(EndsRun([] { LoadPicture("tex.scr"); }));
  EXPECT_EQ(LastExit().status, 100);
  Bytes expected = before;
  std::copy(file.begin(), file.end(), expected.begin());
  EXPECT_EQ(Frame(), expected);
}

TEST_F(Load, PictureOverwritesTheWholeFrameFromItsFirstBytes) {
  std::fill(FrameBuffer, FrameBuffer + kFrameBytes, 0x55);
  Bytes file = Pattern(kFrameBytes + 100, 4);
  folder_.Write("tex.scr", file);
  ASSERT_FALSE(EndsRun([] { LoadPicture("tex.scr"); }));
  EXPECT_EQ(Frame(), Bytes(file.begin(), file.begin() + kFrameBytes));
}

TEST_F(Load, PaletteBytesReachTheColourTableUnchanged) {
  Bytes file = Pattern(768, 0);
  // These values exceed 63, the largest a VGA's six-bit colour component holds. A mask on the way
  // would turn 64 into 0 and 127 into 63.
  file[0] = 64;
  file[1] = 127;
  file[767] = 255;
  folder_.Write("tex.pal", file);
  ASSERT_FALSE(EndsRun([] { LoadPalette("tex.pal"); }));
  // LoadPalette fills only CurrentPalette; the colour table changes with this separate step.
  SetPalette(CurrentPalette);
  EXPECT_EQ(Bytes(Machine().colourTable, Machine().colourTable + 768), file);
}

TEST_F(Load, FailedFontLoadLeavesCurrentFontAlone) {
  folder_.Write("good.fnt", Pattern(4096, 2));
  ASSERT_FALSE(EndsRun([] { LoadFont("good.fnt", false); }));
  Font before = CurrentFont;
  // The header read fails before the table is read; the block it allocated
  // is not made current.
  folder_.Write("short.vga", Pattern(10, 5));
  ASSERT_TRUE(EndsRun([] { LoadFont("short.vga", true); }));
  EXPECT_EQ(LastExit().status, 100);
  EXPECT_EQ(LastExit().report, "Runtime error 100 at 0003:0014.\r\n");
  EXPECT_EQ(CurrentFont.glyphs, before.glyphs);
  EXPECT_EQ(CurrentFont.tableBytes, before.tableBytes);
  EXPECT_EQ(Bytes(CurrentFont.glyphs, CurrentFont.glyphs + 4096), Pattern(4096, 2));
}

TEST_F(Load, BothFontBlocksStayAllocatedAfterTheSecondLoad) {
  Bytes first = Pattern(4114, 6);
  Bytes second = Pattern(4096, 8);
  folder_.Write("font.vga", first);
  folder_.Write("broadway.fnt", second);
  ASSERT_FALSE(EndsRun([] { LoadFont("font.vga", true); }));
  const uint8_t* firstTable = CurrentFont.glyphs;
  ASSERT_FALSE(EndsRun([] { LoadFont("broadway.fnt", false); }));
  EXPECT_NE(CurrentFont.glyphs, firstTable);
  // The first block is counted at its full file length of 4114, header included, although its
  // table has only 4096 bytes.
  EXPECT_EQ(HeapBytesInUse(), kFrameBytes + 4114u + 4096u);
  // The first table is still whole: nothing was released and reused.
  EXPECT_EQ(Bytes(firstTable, firstTable + 4096), Bytes(first.begin() + 18, first.end()));
  EXPECT_EQ(Bytes(CurrentFont.glyphs, CurrentFont.glyphs + 4096), second);
}

TEST_F(Load, FontWithHeaderTakesCode255FromTheLast16Bytes) {
  Bytes file = Pattern(4114, 7);
  folder_.Write("font.vga", file);
  ASSERT_FALSE(EndsRun([] { LoadFont("font.vga", true); }));
  // 4114 bytes less the 18 of the header leave 4096, which is 256 glyphs of 16 bytes. Code 255
  // therefore starts at table byte 4080, file byte 4098.
  EXPECT_EQ(CurrentFont.tableBytes, 4096);
  EXPECT_EQ(Bytes(CurrentFont.glyphs + 16 * 255, CurrentFont.glyphs + 16 * 256),
            Bytes(file.end() - 16, file.end()));
  EXPECT_EQ(CurrentFont.glyphs[0], file[18]);
}

// A length query that disagrees with what the file delivers: every read
// asks for no more than its destination holds, and a length under the
// header's size ends the load before the first read.
uint32_t reportedLength;
// The counts asked for, in order. The host services are plain functions without a context
// argument, so the test reaches them through globals.
std::vector<uint16_t> readCounts;
uint8_t ReportedLength(FileHandle, uint32_t* length) {
  *length = reportedLength;
  return 0;
}
uint8_t RecordedRead(FileHandle handle, FarBytes destination, uint16_t count, uint16_t* delivered) {
  // Noted before the read, so a request that delivers too little is still listed.
  readCounts.push_back(count);
  return PosixReadFile(handle, destination, count, delivered);
}

struct LyingLengthCase {
  uint32_t reported;
  // LastExit() is expected to hold the same -1 after a load that returns, so one comparison serves
  // both outcomes.
  int status;  // -1: the load succeeds
  const char* report;
  // A load that gets past the length checks asks for 18 header bytes, then for the reported length
  // less 18. A report of 18 still issues a read of 0 bytes; one of 5000 asks for 4982 where the
  // file has 4096 left, and fails with error 100.
  std::vector<uint16_t> reads;
};

TEST_F(Load, FontLengthThatLiesNeverOverrunsTheBlock) {
  const LyingLengthCase cases[] = {
      {0, 100, "Runtime error 100 at 0003:0014.\r\n", {}},
      {5, 100, "Runtime error 100 at 0003:0014.\r\n", {}},
      {17, 100, "Runtime error 100 at 0003:0014.\r\n", {}},
      {18, -1, "", {18, 0}},
      {100, -1, "", {18, 82}},
      {5000, 100, "Runtime error 100 at 0003:0015.\r\n", {18, 4982}},
      {70000, 201, "Runtime error 201 at 0003:0012.\r\n", {}},
  };
  folder_.Write("font.vga", Pattern(4114, 3));
  host_.FileLength = ReportedLength;
  host_.ReadFile = RecordedRead;
  for (const LyingLengthCase& c : cases) {
    SCOPED_TRACE(c.reported);
    reportedLength = c.reported;
    readCounts.clear();
    CurrentFont = Font{nullptr, 0};
    EXPECT_EQ(EndsRun([] { LoadFont("font.vga", true); }), c.status != -1);
    EXPECT_EQ(LastExit().status, c.status);
    EXPECT_EQ(LastExit().report, c.report);
    EXPECT_EQ(readCounts, c.reads);
    if (c.status == -1) {
      // The table's size follows the reported length, not the file's: a report of 100 gives 82,
      // although 4096 table bytes are there.
      EXPECT_EQ(CurrentFont.tableBytes, c.reported - 18);
    }
  }
}

TEST_F(Load, FontsThatDifferOnlyInTheirHeadersLoadTheSameTable) {
  Bytes a = Pattern(4114, 7);
  Bytes b = a;
  std::fill(b.begin(), b.begin() + 18, 0xFF);
  folder_.Write("a.vga", a);
  folder_.Write("b.vga", b);
  ASSERT_FALSE(EndsRun([] { LoadFont("a.vga", true); }));
  // Copied out, because the next load makes another block current.
  Bytes tableA(CurrentFont.glyphs, CurrentFont.glyphs + 4096);
  ASSERT_FALSE(EndsRun([] { LoadFont("b.vga", true); }));
  EXPECT_EQ(Bytes(CurrentFont.glyphs, CurrentFont.glyphs + 4096), tableA);
}

}  // namespace
