// The platform layer's own rules: error codes of the file calls, key names,
// the keyboard queue, and the text console's scrolling.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "backend.h"
#include "fixtures.h"

namespace {

struct OpenCase {
  const char* what;
  std::string (*path)(const ScratchFolder&);
  uint8_t code;
};

void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.what; }

class OpenErrors : public ::testing::TestWithParam<OpenCase> {};

TEST_P(OpenErrors, MapToDosCodes) {
  ScratchFolder folder;
  folder.Write("plain", Bytes{1, 2, 3});
  ASSERT_EQ(mkdir(folder.File("dir").c_str(), 0755), 0);
  ASSERT_EQ(symlink("loop", folder.File("loop").c_str()), 0);
  FileHandle handle = -1;
  EXPECT_EQ(PosixOpenFile(GetParam().path(folder).c_str(), &handle), GetParam().code);
  if (GetParam().code == 0) {
    EXPECT_EQ(PosixCloseFile(handle), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, OpenErrors,
    ::testing::Values(
        OpenCase{"existing file", [](const ScratchFolder& f) { return f.File("plain"); }, 0},
        OpenCase{"missing file", [](const ScratchFolder& f) { return f.File("none"); }, 2},
        OpenCase{"missing folder", [](const ScratchFolder& f) { return f.File("none/x"); }, 3},
        OpenCase{"file used as folder", [](const ScratchFolder& f) { return f.File("plain/x"); }, 3},
        OpenCase{"link loop", [](const ScratchFolder& f) { return f.File("loop"); }, 3},
        OpenCase{"name too long", [](const ScratchFolder& f) { return f.File(std::string(300, 'n')); }, 3},
        OpenCase{"directory", [](const ScratchFolder& f) { return f.File("dir"); }, 5}));

TEST(Files, ReadDeliversWhatTheFileHasAndLengthIsItsSize) {
  ScratchFolder folder;
  folder.Write("five", Bytes{1, 2, 3, 4, 5});
  FileHandle handle;
  ASSERT_EQ(PosixOpenFile(folder.File("five").c_str(), &handle), 0);
  uint32_t length = 0;
  EXPECT_EQ(PosixFileLength(handle, &length), 0);
  EXPECT_EQ(length, 5u);
  uint8_t buffer[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  uint16_t delivered = 99;
  EXPECT_EQ(PosixReadFile(handle, buffer, 0, &delivered), 0);
  EXPECT_EQ(delivered, 0);
  EXPECT_EQ(PosixReadFile(handle, buffer, 8, &delivered), 0);
  EXPECT_EQ(delivered, 5);
  EXPECT_EQ(buffer[4], 5);
  EXPECT_EQ(buffer[5], 9) << "nothing lands past what was delivered";
  EXPECT_EQ(PosixCloseFile(handle), 0);
}

struct KeyNameCase {
  const char* name;
  bool known;
  bool isBreak;
  uint8_t character;
  uint8_t scanCode;
};

void PrintTo(const KeyNameCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

class KeyNames : public ::testing::TestWithParam<KeyNameCase> {};

TEST_P(KeyNames, GiveTheirPcEntry) {
  const KeyNameCase& c = GetParam();
  KeyEntry key = {0xAA, 0xAA};
  bool isBreak = false;
  ASSERT_EQ(ParseKeyName(c.name, strlen(c.name), &key, &isBreak), c.known);
  if (!c.known) return;
  EXPECT_EQ(isBreak, c.isBreak);
  if (c.isBreak) return;
  EXPECT_EQ(key.character, c.character);
  if (c.character == 0) {
    EXPECT_EQ(key.scanCode, c.scanCode);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyNames,
    ::testing::Values(KeyNameCase{"a", true, false, 'a', 0}, KeyNameCase{"~", true, false, '~', 0},
                      KeyNameCase{"Space", true, false, ' ', 0}, KeyNameCase{"Enter", true, false, 13, 0},
                      KeyNameCase{"Esc", true, false, 27, 0}, KeyNameCase{"Tab", true, false, 9, 0},
                      KeyNameCase{"Backspace", true, false, 8, 0}, KeyNameCase{"C-a", true, false, 1, 0},
                      KeyNameCase{"C-c", true, false, 3, 0}, KeyNameCase{"C-z", true, false, 26, 0},
                      KeyNameCase{"Up", true, false, 0, 0x48}, KeyNameCase{"Down", true, false, 0, 0x50},
                      KeyNameCase{"Left", true, false, 0, 0x4B}, KeyNameCase{"Right", true, false, 0, 0x4D},
                      KeyNameCase{"Home", true, false, 0, 0x47}, KeyNameCase{"End", true, false, 0, 0x4F},
                      KeyNameCase{"PgUp", true, false, 0, 0x49}, KeyNameCase{"PgDn", true, false, 0, 0x51},
                      KeyNameCase{"Ins", true, false, 0, 0x52}, KeyNameCase{"Del", true, false, 0, 0x53},
                      KeyNameCase{"F1", true, false, 0, 0x3B}, KeyNameCase{"F10", true, false, 0, 0x44},
                      KeyNameCase{"F11", true, false, 0, 0x85}, KeyNameCase{"F12", true, false, 0, 0x86},
                      KeyNameCase{"Break", true, true, 0, 0}, KeyNameCase{"C-A", false, false, 0, 0},
                      KeyNameCase{"F13", false, false, 0, 0}, KeyNameCase{"Shift", false, false, 0, 0},
                      KeyNameCase{"ab", false, false, 0, 0}));

TEST(KeyboardQueue, HoldsFifteenKeysAndBreakLeavesOneEntry) {
  FlushKeys();
  for (uint8_t i = 0; i < 15; ++i) EXPECT_TRUE(QueueKey(KeyEntry{static_cast<uint8_t>('a' + i), 0}));
  EXPECT_FALSE(QueueKey(KeyEntry{'z', 0})) << "a full queue drops the key";
  KeyEntry key;
  ASSERT_TRUE(TakeQueuedKey(&key));
  EXPECT_EQ(key.character, 'a');
  PressCtrlBreak();
  EXPECT_TRUE(BreakFlag());
  ASSERT_TRUE(TakeQueuedKey(&key));
  EXPECT_EQ(key.character, 0);
  EXPECT_EQ(key.scanCode, 0);
  EXPECT_TRUE(QueueIsEmpty());
  ClearBreakFlag();
}

TEST(Console, LineFeedOnTheBottomRowScrollsTheScreen) {
  const PlatformTable* saved = InstallPlatform(&HeadlessPlatform);
  StartConsole();
  ClearConsole();
  for (int line = 0; line < 26; ++line) WriteConsoleLine(std::to_string(line).c_str());
  const MachineState& m = Machine();
  EXPECT_EQ(m.text[0][0].character, '2') << "lines 0 and 1 scrolled off";
  EXPECT_EQ(m.text[23][0].character, '2');
  EXPECT_EQ(m.text[23][1].character, '5');
  EXPECT_EQ(m.text[24][0].character, ' ');
  EXPECT_EQ(m.cursorRow, 24);
  EXPECT_EQ(m.cursorColumn, 0);
  InstallPlatform(saved);
}

TEST(Console, LongLineWrapsAtColumn80) {
  const PlatformTable* saved = InstallPlatform(&HeadlessPlatform);
  StartConsole();
  ClearConsole();
  std::string line(85, 'x');
  WriteConsoleLine(line.c_str());
  const MachineState& m = Machine();
  EXPECT_EQ(m.text[0][79].character, 'x');
  EXPECT_EQ(m.text[1][4].character, 'x');
  EXPECT_EQ(m.text[1][5].character, ' ');
  EXPECT_EQ(m.cursorRow, 2);
  InstallPlatform(saved);
}

TEST(Heap, RefusesWhatTheCapacityCannotMeet) {
  ReleaseAllBlocks();
  SetHeapCapacity(70000);
  FarBytes frame = HeapAllocateBlock(64000);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(HeapAllocateBlock(6001), nullptr);
  FarBytes font = HeapAllocateBlock(6000);
  EXPECT_NE(font, nullptr);
  HeapReleaseBlock(frame, 64000);
  EXPECT_EQ(HeapBytesInUse(), 6000u);
  EXPECT_NE(HeapAllocateBlock(0), nullptr) << "an empty font still gets a block";
  ReleaseAllBlocks();
  SetHeapCapacity(640 * 1024);
}

}  // namespace
