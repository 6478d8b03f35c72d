// SPDX-License-Identifier: Zlib
// The run as a whole: the order of its steps, the key waits, Ctrl-Break, the
// failure report, and the settings of the platform layer.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "demo.h"
#include "display.h"
#include "fixtures.h"
#include "font.h"
#include "machine/test_hooks.h"
#include "pc/key_names.h"
#include "posix/posix_host.h"
#include "recording_host.h"

namespace {

// A copy of the headless table whose entries log what the run asks of the
// platform, then do what the headless ones do. Exit jumps back to the test.
std::vector<std::string> events;
int presents;

void Log(const std::string& event) { events.push_back(event); }

void RecordSetVideoMode(uint8_t mode) { Log(mode == kGraphicsMode ? "mode 13h" : "mode 03h"); }
std::vector<Bytes> shown;  // video memory and colour table at each present
void RecordPresentVideo() {
  ++presents;
  Log("present");
  shown.emplace_back(Machine().video, Machine().video + kVideoBytes);
  shown.back().insert(shown.back().end(), Machine().colourTable, Machine().colourTable + 768);
}
void RecordColourTable() { Log("colour table"); }
FarBytes RecordAllocate(uint16_t size) {
  Log("allocate " + std::to_string(size));
  return HeapAllocateBlock(size);
}
void RecordRelease(FarBytes block, uint16_t size) {
  Log("release " + std::to_string(size));
  HeapReleaseBlock(block, size);
}
uint8_t RecordOpen(const char* name, FileHandle* handle) {
  Log(std::string("open ") + name);
  return PosixOpenFile(name, handle);
}
uint8_t RecordText(uint8_t firstRow, uint8_t lastRow) {
  const TextCell* row = Machine().text[firstRow];
  std::string text;
  for (int column = 0; column < kTextColumns && row[column].character != ' '; ++column)
    text += static_cast<char>(row[column].character);
  Log(text.empty() ? "text" : "text " + text);
  return NoTextWork(firstRow, lastRow);
}
HostServices LoggingHost() {
  HostServices host = RecordingHost();
  host.AllocateBlock = RecordAllocate;
  host.ReleaseBlock = RecordRelease;
  host.OpenFile = RecordOpen;
  return host;
}

// The table keeps the pointer, not a copy, so the host has to live as long as the table is in use.
// DemoRun holds both as members for that reason.
PlatformTable RecordingTable(const HostServices* host) {
  PlatformTable table = HeadlessPlatform;
  table.SetVideoMode = RecordSetVideoMode;
  table.PresentVideo = RecordPresentVideo;
  table.ColourTableChanged = RecordColourTable;
  table.TextChanged = RecordText;
  table.host = host;
  return table;
}

class DemoRun : public ::testing::Test {
 protected:
  // The demo opens its files by bare name, so the working folder has to be the one with the data.
  // It belongs to the whole process, and TearDown has to put it back for the tests that follow.
  void SetUp() override {
    folder_.WriteDemoFiles();
    ASSERT_TRUE(getcwd(previous_, sizeof previous_));
    ASSERT_EQ(chdir(folder_.path().c_str()), 0);
  }
  // A run leaves its fonts allocated, and one test shrinks the heap to 63999 bytes. Both outlive
  // the fixture object, so they are undone here, after the recording table, which is a member
  // about to be destroyed, is taken out of use.
  void TearDown() override {
    ASSERT_EQ(chdir(previous_), 0);
    InstallPlatform(saved_);
    ReleaseAllBlocks();
    SetHeapCapacity(640 * 1024);
  }

  // Runs the demo in this process with these keys; returns the exit status.
  int Run(const char* keys) {
    setenv("TEXTFX_KEYS", keys, 1);
    EXPECT_EQ(HeadlessPlatform.Open(), kOpened);
    events.clear();
    presents = 0;
    shown.clear();
    FlushKeys();
    ClearBreakFlag();
    FrameBuffer = nullptr;
    CurrentFont = Font{nullptr, 0};
    host_ = LoggingHost();
    table_ = RecordingTable(&host_);
    saved_ = InstallPlatform(&table_);
    if (EndsRun(RunDemo)) Log("exit " + std::to_string(LastExit().status));
    return LastExit().status;
  }

  static int IndexOf(const std::string& event) {
    for (size_t i = 0; i < events.size(); ++i)
      if (events[i] == event) return static_cast<int>(i);
    return -1;
  }
  static int Count(const std::string& event) {
    int n = 0;
    for (const std::string& e : events) n += e == event;
    return n;
  }
  // For a blank row find_last_not_of gives npos, and adding 1 wraps it to 0, so the result is the
  // empty string.
  static std::string Row(int row) {
    std::string text;
    for (const TextCell& cell : Machine().text[row]) text += static_cast<char>(cell.character);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

  ScratchFolder folder_;
  char previous_[4096];
  HostServices host_;
  PlatformTable table_;
  const PlatformTable* saved_ = nullptr;
};

TEST_F(DemoRun, StepsComeInTheirOrder) {
  ASSERT_EQ(Run("a b c"), 0);
  const std::vector<std::string> expected = {
      "text",              "mode 13h",     "allocate 64000", "open tex.scr", "open tex.pal",
      "colour table",      "present",      "open font.vga",  "allocate 4114", "present",
      "open tex.scr",      "open broadway.fnt", "allocate 4096", "present", "mode 03h",
      "release 64000",     "text :)",      "exit 0",
  };
  // The whole list is compared, so an extra, missing or moved step fails the test.
  EXPECT_EQ(events, expected);
  EXPECT_EQ(Row(0), ":)");
  EXPECT_EQ(Machine().cursorRow, 1);
  EXPECT_EQ(Machine().cursorColumn, 0);
  // The third key is left for whoever reads the keyboard next.
  KeyEntry left;
  ASSERT_TRUE(PeekQueuedKey(&left));
  EXPECT_EQ(left.character, 'c');
}

TEST_F(DemoRun, EachScreenIsTheFrameInThePalettesColours) {
  ASSERT_EQ(Run("a b c"), 0);
  ASSERT_EQ(shown.size(), 3u);
  Bytes first = DemoPicture();
  Bytes palette = DemoPalette();
  first.insert(first.end(), palette.begin(), palette.end());
  EXPECT_EQ(shown[0], first);
  // Each page lies over the backdrop, and the two fonts differ.
  EXPECT_NE(shown[1], first);
  EXPECT_NE(shown[2], shown[1]);
  EXPECT_TRUE(std::equal(palette.begin(), palette.end(), shown[2].end() - 768));
  EXPECT_EQ(HeapBytesInUse(), 4114u + 4096u) << "both fonts stay allocated, the frame does not";
}

struct KeyCase {
  const char* keys;
  int status;
  int presents;         // screens shown before the end
  const char* row0;     // text screen at the end ("" when still in graphics)
  const char* row1;
};

// GoogleTest finds this by argument-dependent lookup and names a case by its keys instead of
// dumping the struct's bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << '"' << c.keys << '"'; }

// DemoRun is already a Test, so only the parameter interface is added; TestWithParam would bring
// in a second Test base.
class KeyRules : public DemoRun, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyRules, EndAsThePcWould) {
  const KeyCase& c = GetParam();
  EXPECT_EQ(Run(c.keys), c.status);
  EXPECT_EQ(presents, c.presents);
  // An empty row0 marks a run that ended before the switch back to text mode, where there is no
  // farewell to compare. With "a b Break" the smiley is already on row 0 when the break comes, so
  // ^C lands on row 1.
  if (*c.row0) {
    EXPECT_EQ(Machine().videoMode, kTextMode);
    EXPECT_EQ(Row(0), c.row0);
    EXPECT_EQ(Row(1), c.row1);
  } else {
    EXPECT_EQ(Machine().videoMode, kGraphicsMode);
    EXPECT_EQ(Count("text :)"), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Waits, KeyRules,
    ::testing::Values(
        KeyCase{"a b c", 0, 3, ":)", ""},
        KeyCase{"Esc Enter Space", 0, 3, ":)", ""},
        KeyCase{"C-c C-c C-c", 0, 3, ":)", ""},
        // An extended key at the first wait ends both of the first two waits.
        KeyCase{"Up x", 0, 3, ":)", ""},
        // At the second wait its held scan code ends the last wait at once:
        // no further key is pressed, so no Ctrl-Break follows either.
        KeyCase{"a F12", 0, 3, ":)", ""},
        KeyCase{"Break", 255, 1, "", ""},
        KeyCase{"a Break", 255, 2, "", ""},
        KeyCase{"a b Break", 255, 3, ":)", "^C"},
        // Keys used up: Ctrl-Break comes, so a run never hangs.
        KeyCase{"", 255, 1, "", ""},
        KeyCase{"a b", 255, 3, ":)", "^C"}));

TEST_F(DemoRun, ExtendedKeyHoldsItsScanCodeForTheNextWait) {
  ASSERT_EQ(Run("Left"), 255);
  // Left ended the first wait (0) and the second (4Bh); the third found the
  // keys used up.
  EXPECT_EQ(presents, 3);
}

TEST_F(DemoRun, FailureIsReportedWithItsSiteAndStatus) {
  ASSERT_EQ(unlink("tex.pal"), 0);
  EXPECT_EQ(Run("a b c"), 2);
  EXPECT_EQ(LastExit().report, "Runtime error 002 at 0002:0020.\r\n");
  EXPECT_EQ(presents, 0);
  EXPECT_EQ(Count("colour table"), 0);
  EXPECT_EQ(Machine().videoMode, kGraphicsMode);
}

TEST_F(DemoRun, FrameThatDoesNotFitEndsWith203InGraphicsMode) {
  SetHeapCapacity(63999);
  EXPECT_EQ(Run("a b c"), 203);
  EXPECT_EQ(LastExit().report, "Runtime error 203 at 0001:0004.\r\n");
  EXPECT_EQ(Machine().videoMode, kGraphicsMode);
}

TEST(Process, CompleteRunLeavesSmileyAndThreeScreens) {
  ScratchFolder folder;
  folder.WriteDemoFiles();
  ScratchFolder capture;
  ProcessResult run = RunTextfx(folder.path(), {{"TEXTFX_PLATFORM", "headless"},
                                                {"TEXTFX_KEYS", "a b c"},
                                                {"TEXTFX_CAPTURE", capture.path()}});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  std::string console = ReadFileText(capture.File("console.txt"));
  EXPECT_EQ(console.substr(0, 3), ":)\n");
  EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), 25);

  IndexedPng first = ReadIndexedPng(capture.File("screen-1.png"));
  EXPECT_EQ(first.width, 320u);
  EXPECT_EQ(first.height, 200u);
  EXPECT_EQ(first.pixels, DemoPicture());
  Bytes palette = DemoPalette();
  ASSERT_EQ(first.palette.size(), 768u);
  for (size_t i = 0; i < 768; ++i) {
    uint8_t c = palette[i] & 63;
    ASSERT_EQ(first.palette[i], (c << 2) | (c >> 4)) << "component " << i;
  }
  EXPECT_EQ(access(capture.File("screen-3.png").c_str(), R_OK), 0);
  EXPECT_NE(access(capture.File("screen-4.png").c_str(), R_OK), 0);
}

TEST(Process, ReportGoesAloneToStandardOutput) {
  ScratchFolder folder;
  ProcessResult run = RunTextfx(folder.path(), {{"TEXTFX_PLATFORM", "headless"}});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "Runtime error 002 at 0002:0010.\r\n");
  EXPECT_NE(run.err.find("tex.scr: No such file or directory"), std::string::npos) << run.err;
}

struct BadSetting {
  const char* name;
  const char* value;
  const char* message;
};

void PrintTo(const BadSetting& c, std::ostream* os) { *os << c.name << "=" << c.value; }

class BadSettings : public ::testing::TestWithParam<BadSetting> {};

TEST_P(BadSettings, AreRefusedBeforeAnythingIsDrawn) {
  ScratchFolder folder;
  folder.WriteDemoFiles();
  ScratchFolder capture;
  std::vector<std::pair<std::string, std::string>> environment = {
      {"TEXTFX_PLATFORM", "headless"}, {"TEXTFX_CAPTURE", capture.path()}};
  // For TEXTFX_PLATFORM and TEXTFX_CAPTURE the name is now in the list twice, and the case relies
  // on the later pair winning.
  environment.push_back({GetParam().name, GetParam().value});
  ProcessResult run = RunTextfx(folder.path(), environment);
  EXPECT_NE(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
  EXPECT_NE(access(capture.File("screen-1.png").c_str(), F_OK), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Platform, BadSettings,
    ::testing::Values(BadSetting{"TEXTFX_PLATFORM", "vesa", "TEXTFX_PLATFORM=\"vesa\""},
                      BadSetting{"TEXTFX_KEYS", "a Shift b", "unknown key \"Shift\""},
                      BadSetting{"TEXTFX_HEAP", "lots", "TEXTFX_HEAP=\"lots\""},
                      BadSetting{"TEXTFX_HEAP", "-5", "TEXTFX_HEAP=\"-5\""},
                      BadSetting{"TEXTFX_CAPTURE", "/nonexistent/shots", "TEXTFX_CAPTURE"}));

// An empty value is the default, for every setting alike; a UTF-8 letter is
// a key.
TEST(Process, EmptySettingsCountAsUnset) {
  ScratchFolder folder;
  folder.WriteDemoFiles();
  // Status 0 needs all three letters to count as keys, since a run short of keys ends with 255. An
  // empty heap size read as 0 would also show, as the frame could not be allocated.
  ProcessResult run = RunTextfx(folder.path(), {{"TEXTFX_PLATFORM", "headless"},
                                                {"TEXTFX_KEYS", "\u00e9 \u00f1 \u00a3"},
                                                {"TEXTFX_HEAP", ""},
                                                {"TEXTFX_CAPTURE", ""},
                                                {"TEXTFX_TERMINAL_GRAPHICS", ""}});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
}

}  // namespace

namespace {

// A whole run over our own data files shows exactly the screens pictured in
// docs/: the bare backdrop, then the page in each font.
TEST(Process, OurDataFilesGiveTheScreensPicturedInDocs) {
  ScratchFolder capture;
  ProcessResult run = RunTextfx(TEXTFX_ASSETS, {{"TEXTFX_PLATFORM", "headless"},
                                                {"TEXTFX_KEYS", "a b c"},
                                                {"TEXTFX_CAPTURE", capture.path()}});
  ASSERT_EQ(run.status, 0) << run.err;
  Bytes backdrop = ReadFileBytes(std::string(TEXTFX_ASSETS) + "/tex.scr");
  for (int n = 1; n <= 3; ++n) {
    std::string name = "screen-" + std::to_string(n) + ".png";
    IndexedPng shown = ReadIndexedPng(capture.File(name));
    IndexedPng golden = ReadIndexedPng(std::string(TEXTFX_SOURCE_DIR) + "/docs/" + name);
    EXPECT_EQ(shown.pixels, golden.pixels) << name;
    EXPECT_EQ(shown.palette, golden.palette) << name;
    // The page never touches row 0 or the rows below 171.
    ASSERT_EQ(shown.pixels.size(), 64000u);
    EXPECT_TRUE(std::equal(shown.pixels.begin(), shown.pixels.begin() + 320, backdrop.begin())) << name;
    EXPECT_TRUE(std::equal(shown.pixels.begin() + 172 * 320, shown.pixels.end(),
                           backdrop.begin() + 172 * 320))
        << name;
  }
  EXPECT_EQ(ReadIndexedPng(capture.File("screen-1.png")).pixels, backdrop);
}

}  // namespace
