// SPDX-License-Identifier: Zlib
// The platform layer's own rules: error codes of the file calls, key names,
// the keyboard queue, the text console's scrolling, codepage 437 and the
// text screen as a terminal is sent it.

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fixtures.h"
#include "machine/test_hooks.h"
#include "pc/codepage437.h"
#include "encoders/dac.h"
#include "pc/key_names.h"
#include "posix/posix_host.h"
#include "tty/text.h"

namespace {

// Drives the platform layer directly against real files, pipes and process-wide state. Two tests
// run one body over a table of cases; the terminal text tests build a screen in a fixture and
// compare the exact bytes encoded from it. The keyboard queue, the console and the heap outlive a
// single test, so tests that use them empty them first, and those that install another platform
// put the previous one back at the end.
struct OpenCase {
  const char* what;
  // A function, since the folder's path is known only once the test has made it. It is a plain
  // pointer, so the lambdas in the table cannot capture anything.
  std::string (*path)(const ScratchFolder&);
  // 0 means the open must succeed. Otherwise it is a DOS error: 2 file not found, 3 path not
  // found, 5 access denied.
  uint8_t code;
};

// googletest finds this by argument-dependent lookup and names the failing case with it; without
// it the struct would be printed as raw bytes.
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.what; }

class OpenErrors : public ::testing::TestWithParam<OpenCase> {};

// Each case gets a new folder holding one file, one directory and one bad link, and opens a single
// path in it.
TEST_P(OpenErrors, MapToDosCodes) {
  ScratchFolder folder;
  folder.Write("plain", Bytes{1, 2, 3});
  ASSERT_EQ(mkdir(folder.File("dir").c_str(), 0755), 0);
  // The link's target is its own name, so following it never ends and the open fails with ELOOP.
  ASSERT_EQ(symlink("loop", folder.File("loop").c_str()), 0);
  FileHandle handle = -1;
  EXPECT_EQ(PosixOpenFile(GetParam().path(folder).c_str(), &handle), GetParam().code);
  if (GetParam().code == 0) {
    EXPECT_EQ(PosixCloseFile(handle), 0);
  }
}

// POSIX reports ENOENT for a missing file and a missing folder alike, yet DOS tells them apart: 2
// when just the last part of the path is absent, 3 when a folder before it is. The name of 300
// characters exceeds the 255 bytes common file systems allow.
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
  // Filled with 9, a value the file does not hold, so a byte written past the delivered count
  // shows up.
  uint8_t buffer[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  uint16_t delivered = 99;
  // A read of nothing succeeds, must overwrite the 99 with 0, and leaves the position alone: the
  // next read still gets the file from its first byte.
  EXPECT_EQ(PosixReadFile(handle, buffer, 0, &delivered), 0);
  EXPECT_EQ(delivered, 0);
  // Asking for 8 bytes of a 5-byte file is no error; the delivered count alone tells the caller
  // where the data ended.
  EXPECT_EQ(PosixReadFile(handle, buffer, 8, &delivered), 0);
  EXPECT_EQ(delivered, 5);
  EXPECT_EQ(buffer[4], 5);
  EXPECT_EQ(buffer[5], 9) << "nothing lands past what was delivered";
  EXPECT_EQ(PosixCloseFile(handle), 0);
}

// How far a case is compared depends on its fields: an unknown name checks nothing more, a break
// checks no character or scan code, and scanCode counts only where character is 0.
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
  // No case expects 0xAA, so a parse that succeeds without filling in the entry fails the
  // comparisons below.
  KeyEntry key = {0xAA, 0xAA};
  bool isBreak = false;
  ASSERT_EQ(ParseKeyName(c.name, strlen(c.name), &key, &isBreak), c.known);
  if (!c.known) return;
  EXPECT_EQ(isBreak, c.isBreak);
  if (c.isBreak) return;
  EXPECT_EQ(key.character, c.character);
  // A key with a character is identified by it; the arrows, function keys and the like carry
  // character 0 and are told apart by scan code.
  if (c.character == 0) {
    EXPECT_EQ(key.scanCode, c.scanCode);
  }
}

// C-a to C-z give the letter's place in the alphabet, so C-z is 26, and the capital in C-A is
// refused. F1 to F10 run from 0x3B to 0x44, but F11 and F12 are 0x85 and 0x86, so one offset does
// not serve them all. Malformed UTF-8 is refused too: \xC1\xA1 and \xE0\x81\xA1 are overlong forms
// that would decode to 0x61, 'a', if accepted.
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
                      KeyNameCase{"ab", false, false, 0, 0},
                      // UTF-8 letters are their codepage 437 characters.
                      KeyNameCase{"\u00e9", true, false, 0x82, 0}, KeyNameCase{"\u00f1", true, false, 0xA4, 0},
                      KeyNameCase{"\u00a3", true, false, 0x9C, 0}, KeyNameCase{"\u2591", true, false, 0xB0, 0},
                      KeyNameCase{"\u03c0", true, false, 0xE3, 0}, KeyNameCase{"\u20ac", false, false, 0, 0},
                      KeyNameCase{"\U0001F600", false, false, 0, 0}, KeyNameCase{"\xC3", false, false, 0, 0},
                      KeyNameCase{"\xC3\xA9\xA9", false, false, 0, 0},
                      KeyNameCase{"\xC1\xA1", false, false, 0, 0}, KeyNameCase{"\xE0\x81\xA1", false, false, 0, 0},
                      KeyNameCase{"\u00e9\u00e9", false, false, 0, 0}));

TEST(KeyboardQueue, HoldsFifteenKeysAndBreakLeavesOneEntry) {
  FlushKeys();
  for (uint8_t i = 0; i < 15; ++i) EXPECT_TRUE(QueueKey(KeyEntry{static_cast<uint8_t>('a' + i), 0}));
  EXPECT_FALSE(QueueKey(KeyEntry{'z', 0})) << "a full queue drops the key";
  KeyEntry key;
  ASSERT_TRUE(TakeQueuedKey(&key));
  EXPECT_EQ(key.character, 'a');
  // Fourteen keys, 'b' to 'o', still wait here. The break discards them and leaves one entry of
  // character 0 and scan code 0.
  PressCtrlBreak();
  EXPECT_TRUE(BreakFlag());
  ASSERT_TRUE(TakeQueuedKey(&key));
  EXPECT_EQ(key.character, 0);
  EXPECT_EQ(key.scanCode, 0);
  EXPECT_TRUE(QueueIsEmpty());
  // The flag outlives the test, so it is lowered for those that follow.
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
  // 80 characters fill row 0 and the other 5 take columns 0 to 4 of row 1; the closing line feed
  // then puts the cursor on row 2.
  std::string line(85, 'x');
  WriteConsoleLine(line.c_str());
  const MachineState& m = Machine();
  EXPECT_EQ(m.text[0][79].character, 'x');
  EXPECT_EQ(m.text[1][4].character, 'x');
  EXPECT_EQ(m.text[1][5].character, ' ');
  EXPECT_EQ(m.cursorRow, 2);
  InstallPlatform(saved);
}

// Every table this build links in passes the check StartPlatform makes, and
// the check finds an entry left out anywhere, in the host services too.
TEST(Tables, AreCompleteAndTheCheckFindsAHole) {
  std::vector<const PlatformTable*> tables = {&HeadlessPlatform, &TerminalPlatform};
#ifdef TEXTFX_TEST_WINDOW
  tables.push_back(&WindowPlatform);
#endif
  for (const PlatformTable* table : tables) EXPECT_TRUE(PlatformTableIsComplete(*table)) << table->name;

  // The holes are made in copies, so the tables the other tests install stay whole.
  PlatformTable noIdle = HeadlessPlatform;
  noIdle.Idle = nullptr;
  EXPECT_FALSE(PlatformTableIsComplete(noIdle));
  HostServices noExit = PosixHost;
  noExit.Exit = nullptr;
  PlatformTable withHole = HeadlessPlatform;
  // The table holds a pointer to its host services, so noExit has to live until the check is done.
  withHole.host = &noExit;
  EXPECT_FALSE(PlatformTableIsComplete(withHole));
}

TEST(TablesDeathTest, NoCallBeforeAPlatformIsInForce) {
  const PlatformTable* saved = InstallPlatform(nullptr);
  // The call runs in a child process, which must die with this text on stderr; the parent goes on
  // and can restore the platform.
  EXPECT_DEATH(SetVideoMode(kGraphicsMode), "before StartPlatform");
  InstallPlatform(saved);
}

TEST(Heap, RefusesWhatTheCapacityCannotMeet) {
  ReleaseAllBlocks();
  SetHeapCapacity(70000);
  FarBytes frame = HeapAllocateBlock(64000);
  ASSERT_NE(frame, nullptr);
  // 70000 - 64000 leaves 6000 bytes: 6001 is refused and 6000 fits exactly, so a block's
  // bookkeeping must not count against the capacity.
  EXPECT_EQ(HeapAllocateBlock(6001), nullptr);
  FarBytes font = HeapAllocateBlock(6000);
  EXPECT_NE(font, nullptr);
  HeapReleaseBlock(frame, 64000);
  EXPECT_EQ(HeapBytesInUse(), 6000u);
  EXPECT_NE(HeapAllocateBlock(0), nullptr) << "an empty font still gets a block";
  ReleaseAllBlocks();
  // The heap tests below set no capacity of their own and need far more than 70000 bytes.
  SetHeapCapacity(640 * 1024);
}

// Blocks never overlap, whatever the order of allocations and releases:
// each keeps the bytes written to it while others come and go, and the
// bytes in use are the sum of the live blocks' sizes.
TEST(Heap, BlocksKeepTheirBytesWhileOthersComeAndGo) {
  ReleaseAllBlocks();
  struct Live {
    FarBytes block;
    uint16_t size;
    uint8_t fill;
  };
  std::vector<Live> live;
  // A fixed seed repeats the same sequence on each run, so a failing step number can be
  // reproduced.
  uint32_t seed = 1991;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
  };
  auto intact = [](const Live& l) {
    for (uint16_t i = 0; i < l.size; ++i)
      if (l.block[i] != l.fill) return false;
    return true;
  };
  for (int step = 0; step < 3000; ++step) {
    // Two draws in three allocate while there is room for another block; otherwise a random live
    // block is released.
    if (live.size() < static_cast<size_t>(kMaxHeapBlocks) && next() % 3) {
      // Three in four sizes are below 300, zero included, and the rest are 9000 to 12999, so small
      // blocks break up the space that large ones need.
      uint16_t size = static_cast<uint16_t>(next() % 4 ? next() % 300 : 9000 + next() % 4000);
      FarBytes block = HeapAllocateBlock(size);
      if (!block) continue;  // a run cut into pieces may be too short
      Live l = {block, size, static_cast<uint8_t>(step)};
      memset(block, l.fill, size);
      live.push_back(l);
    } else if (!live.empty()) {
      size_t i = next() % live.size();
      // Checked just before the release, the last moment at which this block's bytes are still its
      // own.
      ASSERT_TRUE(intact(live[i])) << "step " << step;
      HeapReleaseBlock(live[i].block, live[i].size);
      live.erase(live.begin() + static_cast<long>(i));
    }
  }
  uint32_t sum = 0;
  for (const Live& l : live) {
    EXPECT_TRUE(intact(l));
    sum += l.size;
  }
  EXPECT_EQ(HeapBytesInUse(), sum);
  ReleaseAllBlocks();
  // Small enough for every slot to be filled, so the refusal that follows comes from the number of
  // blocks, not from lack of space: it asks for 0 bytes.
  for (int i = 0; i < kMaxHeapBlocks; ++i) ASSERT_NE(HeapAllocateBlock(10000), nullptr) << i;
  EXPECT_EQ(HeapAllocateBlock(0), nullptr) << "more blocks alive than the heap keeps";
  ReleaseAllBlocks();
}

#if defined(__SANITIZE_ADDRESS__)
// The arena is the program's own, yet the sanitizer still sees each block's
// bounds and its release.
TEST(HeapDeathTest, AnAccessPastABlockOrAfterItsReleaseIsCaught) {
  ReleaseAllBlocks();
  // volatile keeps the compiler from dropping stores whose result is never read.
  volatile uint8_t* block = HeapAllocateBlock(100);
  // With a second block alive, the byte after the first must still be poisoned, so two blocks
  // cannot lie back to back without a gap.
  HeapAllocateBlock(100);
  EXPECT_DEATH(block[100] = 1, "use-after-poison");
  // The last byte inside the block stays writable; this store runs in the test process itself and
  // would end it otherwise.
  block[99] = 1;
  HeapReleaseBlock(const_cast<FarBytes>(block), 100);
  EXPECT_DEATH(block[0] = 1, "use-after-poison");
  ReleaseAllBlocks();
}
#endif

TEST(Codepage437, MapsBothWaysForShowingAndTyping) {
  EXPECT_EQ(kCodepage437[0x01], 0x263Au);  // ☺
  EXPECT_EQ(kCodepage437[0x82], 0xE9u);    // é
  EXPECT_EQ(kCodepage437[0xA4], 0xF1u);    // ñ
  EXPECT_EQ(kCodepage437[0xC9], 0x2554u);  // ╔
  EXPECT_EQ(kCodepage437[0xDF], 0x2580u);  // ▀
  EXPECT_EQ(kCodepage437[0xE1], 0xDFu);    // ß
  EXPECT_EQ(kCodepage437[0x41], static_cast<uint16_t>('A'));
  // The round trip holds for the whole upper half, so no two of its bytes may share a code point.
  for (int c = 0x80; c < 256; ++c) EXPECT_EQ(Codepage437Byte(kCodepage437[c]), c) << c;
  EXPECT_EQ(Codepage437Byte('A'), 'A');
  EXPECT_EQ(Codepage437Byte(0x20AC), 0);  // the euro sign came after the PC
  EXPECT_EQ(Codepage437Byte(0x3042), 0);  // あ
  EXPECT_EQ(Codepage437Byte(0x263A), 0) << "a glyph of the control range is typed as nothing";
  EXPECT_EQ(Codepage437Byte('\r'), 0);
}

TEST(WriteAll, DeliversEveryByteAndSaysWhenTheFileTakesNone) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  EXPECT_TRUE(WriteAll(ends[1], "abc", 3));
  char got[4] = {};
  EXPECT_EQ(read(ends[0], got, sizeof got), 3);
  EXPECT_STREQ(got, "abc");
  close(ends[0]);
  close(ends[1]);
  // A descriptor opened for reading refuses any write with EBADF, whatever the file behind it.
  int readOnly = open("/dev/null", O_RDONLY);
  ASSERT_GE(readOnly, 0);
  EXPECT_FALSE(WriteAll(readOnly, "x", 1));
  close(readOnly);
  // The reason a failure report gives for a console write is that write's.
  EXPECT_STREQ(LastSystemError(), strerror(EBADF));
}

// Encodes from a machine state of its own, so these tests need no installed platform and leave the
// shared screen alone.
class TtyText : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto& row : machine.text)
      for (TextCell& cell : row) cell = TextCell{' ', 0x07};
  }
  // Copies up to the terminating zero without checking the width: the text has to fit the row, and
  // a cell of character 0 must be set by hand.
  void Put(int row, const char* text, uint8_t attribute = 0x07) {
    for (int column = 0; text[column]; ++column)
      machine.text[row][column] = TextCell{static_cast<uint8_t>(text[column]), attribute};
  }
  // The encoder gets a buffer of the full kTextRowsBytes, and the string is then cut to the count
  // it returns.
  std::string Rows(uint8_t first, uint8_t last, uint16_t columns = 80, uint16_t rows = 25) {
    std::string bytes(kTextRowsBytes, '\0');
    bytes.resize(EncodeTextRows(machine, first, last, columns, rows, bytes.data()));
    return bytes;
  }
  MachineState machine = {};
};

// A range covering the whole screen starts with a clear, so blank rows need not be sent. Terminal
// positions count from 1: row 24 goes out as 25.
TEST_F(TtyText, WholeScreenClearsThenWritesTheRowsThatHoldTextThenTheCursor) {
  Put(0, ":)");
  Put(24, "end");
  machine.cursorRow = 1;
  EXPECT_EQ(Rows(0, kTextRows - 1),
            "\x1b[0m\x1b[H\x1b[2J"
            "\x1b[1H\x1b[0m:)\x1b[0m\x1b[K"
            "\x1b[25H\x1b[0mend\x1b[0m\x1b[K"
            "\x1b[2;1H");
}

// A partial range is not preceded by a clear, so the blank row 3 is sent as well, as a bare erase
// to the end of its line.
TEST_F(TtyText, RowsReplaceTheirLineAndGoOutAsUtf8) {
  Put(2, "x\x82\x01\xC9");
  // Character 0 goes out as a space. The '!' after it keeps it from being a trailing blank, which
  // the erase would cover.
  machine.text[2][4].character = 0;
  machine.text[2][5].character = '!';
  EXPECT_EQ(Rows(2, 3),
            "\x1b[3H\x1b[0mx\xC3\xA9\xE2\x98\xBA\xE2\x95\x94 !\x1b[0m\x1b[K"
            "\x1b[4H\x1b[0m\x1b[K"
            "\x1b[1;1H");
}

// The PC's colour bits have blue as 1 and red as 4, the reverse of SGR: 0x1F is foreground 15,
// sent as 97, on background 1, sent as 44. In 0xC4 the top bit is blink, 5, and the remaining 4
// over 4 gives 31 and 41. Each change starts from 0, so nothing carries over from the cell before.
TEST_F(TtyText, AttributesGoOutAsSgrWhereTheyChange) {
  Put(0, "ab", 0x1F);  // bright white on blue
  machine.text[0][2] = TextCell{'c', 0x07};
  machine.text[0][3] = TextCell{'d', 0xC4};  // red on red, blinking
  machine.text[0][4] = TextCell{' ', 0x70};  // a space in reverse is no blank
  EXPECT_EQ(Rows(0, 0),
            "\x1b[1H\x1b[0;97;44mab\x1b[0mc\x1b[0;31;41;5md\x1b[0;30;47m \x1b[0m\x1b[K"
            "\x1b[1;1H");
}

// On 10 columns by 3 rows, row 0 is cut after the '9', row 1 counts as blank because its text
// starts at column 10, and row 3 lies below the terminal.
TEST_F(TtyText, CellsPastTheTerminalAreLeftOut) {
  Put(0, "0123456789ABC");
  Put(1, "          past the edge");
  Put(3, "below");
  EXPECT_EQ(Rows(0, kTextRows - 1, 10, 3),
            "\x1b[0m\x1b[H\x1b[2J"
            "\x1b[1H\x1b[0m0123456789\x1b[0m\x1b[K"
            "\x1b[1;1H");
}

TEST_F(TtyText, CursorGoesToItsCell) {
  machine.cursorRow = 1;
  machine.cursorColumn = 79;
  char bytes[kTextCursorBytes];
  EXPECT_EQ(std::string(bytes, EncodeTextCursor(machine, bytes)), "\x1b[2;80H");
}

// Neighbouring cells differ in attribute, so each needs its own SGR code with bright foreground,
// background and blink, and 0xC9 takes three bytes in UTF-8.
TEST_F(TtyText, BusiestScreenFitsTheBuffer) {
  for (auto& row : machine.text)
    for (int column = 0; column < kTextColumns; ++column)
      row[column] = TextCell{0xC9, static_cast<uint8_t>(column % 2 ? 0xFE : 0xFF)};
  machine.cursorRow = 24;
  machine.cursorColumn = 79;
  EXPECT_LE(Rows(0, kTextRows - 1).size(), kTextRowsBytes);
}

TEST(HostPicture, ShowsEachIndexThroughTheLow6BitsOfItsEntryInEitherLayout) {
  uint8_t video[kVideoBytes] = {};
  // The pixels set are the two ends of the first row, the start of the second and the very last,
  // where a wrong stride or count would show.
  video[0] = 1;
  video[319] = 2;
  video[320] = 3;
  video[63999] = 255;
  uint8_t table[kColourTableBytes] = {};
  // Six bits widen to eight as (c << 2) | (c >> 4): 63 gives 0xFF and 32 gives 0x82. The top two
  // bits are dropped first, so 0xFF acts as 63, 0x40 as 0 and 0x41 as 1, which gives 4.
  const uint8_t entries[][3] = {{63, 0, 32}, {0xFF, 0x40, 0x41}, {1, 2, 3}};
  // Entry i goes to index i + 1; index 0 stays black, and pixels showing it must still come out
  // opaque.
  for (int i = 0; i < 3; ++i)
    for (int c = 0; c < 3; ++c) table[3 * (i + 1) + c] = entries[i][c];
  table[765] = 0x3F;
  table[766] = 0x80;
  table[767] = 0xC1;
  static uint32_t pixels[kVideoBytes];
  ConvertPicture(video, table, kArgbWords, pixels);
  EXPECT_EQ(pixels[0], 0xFFFF0082u);
  EXPECT_EQ(pixels[1], 0xFF000000u);
  EXPECT_EQ(pixels[319], 0xFFFF0004u);
  EXPECT_EQ(pixels[320], 0xFF04080Cu);
  EXPECT_EQ(pixels[63998], 0xFF000000u);
  EXPECT_EQ(pixels[63999], 0xFFFF0004u);

  // This layout is fixed by byte order in memory, red first and alpha last, so it is compared as
  // bytes; the one above is compared as word values, whatever the machine's byte order.
  ConvertPicture(video, table, kRgbaBytes, pixels);
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(pixels);
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 8), (std::vector<uint8_t>{0xFF, 0x00, 0x82, 0xFF, 0, 0, 0, 0xFF}));
  EXPECT_EQ(std::vector<uint8_t>(bytes + 4 * 320, bytes + 4 * 321), (std::vector<uint8_t>{0x04, 0x08, 0x0C, 0xFF}));
  EXPECT_EQ(std::vector<uint8_t>(bytes + 4 * 63999, bytes + 4 * 64000), (std::vector<uint8_t>{0xFF, 0x00, 0x04, 0xFF}));
}



}  // namespace
