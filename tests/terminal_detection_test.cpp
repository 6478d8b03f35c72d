// SPDX-License-Identifier: Zlib
// What the terminal says it can draw: its replies taken out of the input,
// wherever the reads split them and whatever keys come between.

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "encoders/capabilities.h"
#include "terminal/key_decoder.h"

namespace {

// The sink handed to the scanner: context is the std::string to grow. Appending, not assigning,
// joins output that arrives over several calls, and the explicit count keeps zero bytes.
void Append(const uint8_t* bytes, size_t count, void* context) {
  static_cast<std::string*>(context)->append(reinterpret_cast<const char*>(bytes), count);
}

struct Scanned {
  TerminalCapabilities found;
  std::string passed;  // what went on to the key decoder
};

// Runs one scanner over the whole input in pieces of chunk bytes, the last one shorter when the
// length doesn't divide evenly. chunk must not be 0, or the loop would never advance. Empty input
// skips the loop and only reaches FinishScanning.
Scanned Scan(const std::string& input, size_t chunk) {
  ReplyScanner scanner;
  // The scanner carries state from one piece to the next, so it is zeroed once here, before the
  // loop and not inside it.
  memset(&scanner, 0, sizeof scanner);
  Scanned result;
  for (size_t i = 0; i < input.size(); i += chunk)
    ScanReplies(&scanner, reinterpret_cast<const uint8_t*>(input.data()) + i, std::min(chunk, input.size() - i),
                Append, &result.passed);
  // Input may stop where a reply could still be starting, like the lone Esc that ends "keys
  // between the replies". That Esc is expected in passed, so the end of input gets the same sink.
  FinishScanning(&scanner, Append, &result.passed);
  result.found = scanner.found;
  return result;
}

struct Reply {
  const char* what;
  std::string input;
  TerminalCapabilities found;
  std::string passed;
};

// googletest finds this by argument type and shows the description when a case fails. The
// descriptions contain spaces, so they can't serve as test names, and the cases keep their default
// numbers.
void PrintTo(const Reply& c, std::ostream* os) { *os << c.what; }

class Detection : public ::testing::TestWithParam<Reply> {};

TEST_P(Detection, TakesTheRepliesAndPassesTheKeysOn) {
  const Reply& c = GetParam();
  // One byte more than the input delivers it in a single call and stays above 0 for the empty
  // case. Size 1 splits every sequence at every byte, while 2 and 5 let a piece hold the end of
  // one sequence and the start of the next.
  for (size_t chunk : {c.input.size() + 1, size_t{1}, size_t{2}, size_t{5}}) {
    Scanned got = Scan(c.input, chunk);
    EXPECT_EQ(got.found.answered, c.found.answered) << "in pieces of " << chunk;
    EXPECT_EQ(got.found.kitty, c.found.kitty) << "in pieces of " << chunk;
    EXPECT_EQ(got.found.sixel, c.found.sixel) << "in pieces of " << chunk;
    EXPECT_EQ(got.found.sixelMaxWidth, c.found.sixelMaxWidth) << "in pieces of " << chunk;
    EXPECT_EQ(got.found.sixelMaxHeight, c.found.sixelMaxHeight) << "in pieces of " << chunk;
    EXPECT_EQ(got.found.cellWidth, c.found.cellWidth) << "in pieces of " << chunk;
    EXPECT_EQ(got.found.cellHeight, c.found.cellHeight) << "in pieces of " << chunk;
    EXPECT_EQ(got.passed, c.passed) << "in pieces of " << chunk;
  }
}

// Device attributes listing count made-up attributes (100 and on), 41 to
// 201 bytes: longer than any known terminal's, within what a reply may be.
std::string AttributesReply(int count) {
  std::string reply = "\x1b[?65";
  for (int i = 0; i < count; ++i) {
    reply += ';';
    // Starting at 100 keeps 4, the sixel attribute, out of the list, so the case expects no sixel.
    // Each entry takes four bytes with its semicolon: a count of 40 gives 5 + 160 + 1 = 166 bytes.
    reply += std::to_string(100 + i);
  }
  return reply + "c";
}

const char kKittyOk[] = "\x1b_Gi=31;OK\x1b\\";
// Three replies in a row: a largest sixel picture of 1000 by 1000, a cell size with height before
// width (13 high, 6 wide), and device attributes whose 4 means sixel.
const char kXterm[] = "\x1b[?2;0;1000;1000S\x1b[6;13;6t\x1b[?63;1;2;4;6;9;15;22c";

// The expected values run answered, kitty, sixel, largest sixel width and height, cell width and
// height. Only the two cases without a device attributes reply, the empty input and "q", expect
// answered to be false.
INSTANTIATE_TEST_SUITE_P(
    Replies, Detection,
    ::testing::Values(
        Reply{"kitty", std::string(kKittyOk) + "\x1b[6;21;10t\x1b[?62;c", {true, true, false, 0, 0, 10, 21}, ""},
        Reply{"kitty's reply ended by BEL", "\x1b_Gi=31;OK\x07\x1b[?62;c", {true, true, false, 0, 0, 0, 0}, ""},
        Reply{"a graphics error is no kitty",
              "\x1b_Gi=31;ENOTSUPPORTED:no such format\x1b\\\x1b[?62;c",
              {true, false, false, 0, 0, 0, 0},
              ""},
        Reply{"xterm -ti vt340", kXterm, {true, false, true, 1000, 1000, 6, 13}, ""},
        Reply{"sixel without XTSMGRAPHICS", "\x1b[?63;1;2;3;4;6;7;15;18;22;29c", {true, false, true, 0, 0, 0, 0},
              ""},
        Reply{"XTSMGRAPHICS refused", "\x1b[?2;3;0S\x1b[?62;4c", {true, false, true, 0, 0, 0, 0}, ""},
        Reply{"kitty and sixel both", std::string(kKittyOk) + kXterm, {true, true, true, 1000, 1000, 6, 13}, ""},
        Reply{"neither", "\x1b[?1;2c", {true, false, false, 0, 0, 0, 0}, ""},
        Reply{"only the sentinel", "\x1b[?6c", {true, false, false, 0, 0, 0, 0}, ""},
        Reply{"nothing at all", "", {false, false, false, 0, 0, 0, 0}, ""},
        Reply{"no answer yet, a key typed", "q", {false, false, false, 0, 0, 0, 0}, "q"},
        Reply{"keys between the replies",
              std::string("a\x1b[A") + kKittyOk + "\xc3\xa9\x1b[15~" + "\x1b[6;13;6t" + "\x1bx\x1b[1;5P" +
                  "\x1b[?62;4c" + "b\x1b",
              {true, true, true, 0, 0, 6, 13},
              "a\x1b[A\xc3\xa9\x1b[15~\x1bx\x1b[1;5Pb\x1b"},
        Reply{"a reply that was not asked for goes on", "\x1b[4;600;800t\x1b[?2026;2$y\x1b[?62c",
              {true, false, false, 0, 0, 0, 0}, "\x1b[4;600;800t\x1b[?2026;2$y"},
        Reply{"Esc typed inside a reply's place", "\x1b\x1b[?62;4c", {true, false, true, 0, 0, 0, 0}, "\x1b"},
        Reply{"an endless sequence is passed on",
              "\x1b[" + std::string(300, '1') + "~\x1b[?62c",
              {true, false, false, 0, 0, 0, 0},
              "\x1b[" + std::string(300, '1') + "~"},
        // Default xterm (a VT420, 35 bytes), as it answers.
        Reply{"xterm's own attributes", "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", {true, false, false, 0, 0, 0, 0},
              ""},
        Reply{"sixel listed past the eighth attribute", "\x1b[?65;1;2;6;9;15;16;17;18;21;22;28;4c",
              {true, false, true, 0, 0, 0, 0}, ""},
        Reply{"a long list of attributes", AttributesReply(40), {true, false, false, 0, 0, 0, 0}, ""}));

void Collect(KeyEntry key, uint32_t, void* context) { static_cast<std::vector<KeyEntry>*>(context)->push_back(key); }

// What the scanner passes on decodes to exactly the keys typed: no reply
// reaches the key queue, no key is lost.
TEST(Detection, TypedKeysReachTheDecoderAndRepliesDoNot) {
  // Replies sit between the keys and directly before the final Enter, so a reply cut off too early
  // or too late would add, change or lose a key.
  std::string input = std::string("x\x1b[B") + kKittyOk + "\x1b[24~" + kXterm + "\r";
  for (size_t chunk : {size_t{1}, size_t{3}, input.size()}) {
    Scanned scanned = Scan(input, chunk);
    KeyDecoder decoder = NewKeyDecoder();
    std::vector<KeyEntry> keys;
    DecodeKeys(&decoder, reinterpret_cast<const uint8_t*>(scanned.passed.data()), scanned.passed.size(), Collect,
               &keys);
    ExpireKeys(&decoder, Collect, &keys);
    // An assertion that stops the test, because the lines below index four entries.
    ASSERT_EQ(keys.size(), 4u) << "x, Down, F12, Enter";
    EXPECT_EQ(keys[0].character, 'x');
    EXPECT_EQ(keys[1].scanCode, 0x50);
    EXPECT_EQ(keys[2].scanCode, 0x86);
    EXPECT_EQ(keys[3].character, 13);
  }
}

// The first argument lets the terminal's answers decide; when it is false, the second argument is
// the forced choice. The last one says the run is inside tmux or screen.
TEST(Detection, ChoosesTheBestTheTerminalOffers) {
  TerminalCapabilities none = {true, false, false, 0, 0, 0, 0};
  TerminalCapabilities kitty = {true, true, false, 0, 0, 0, 0};
  TerminalCapabilities sixel = {true, false, true, 0, 0, 0, 0};
  TerminalCapabilities both = {true, true, true, 0, 0, 0, 0};
  TerminalCapabilities silent = {false, false, false, 0, 0, 0, 0};
  EXPECT_EQ(ChooseGraphics(true, kBlocks, kitty, false), kKitty);
  EXPECT_EQ(ChooseGraphics(true, kBlocks, sixel, false), kSixel);
  EXPECT_EQ(ChooseGraphics(true, kBlocks, both, false), kKitty);
  EXPECT_EQ(ChooseGraphics(true, kBlocks, none, false), kBlocks);
  // A terminal that never answered is treated like one that answered with neither protocol.
  EXPECT_EQ(ChooseGraphics(true, kBlocks, silent, false), kBlocks);
  // A forced choice holds whatever the terminal said, except in tmux or
  // screen, which drop both protocols.
  EXPECT_EQ(ChooseGraphics(false, kSixel, none, false), kSixel);
  // Forcing works downwards too: blocks stay although both protocols are on offer.
  EXPECT_EQ(ChooseGraphics(false, kBlocks, both, false), kBlocks);
  EXPECT_EQ(ChooseGraphics(true, kBlocks, both, true), kBlocks);
  EXPECT_EQ(ChooseGraphics(false, kKitty, both, true), kBlocks);
}

}  // namespace
