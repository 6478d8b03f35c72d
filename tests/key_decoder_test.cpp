// SPDX-License-Identifier: Zlib
// The terminal's key decoder: bytes as terminals send them, split anywhere,
// into PC keyboard entries.

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "pc/key_names.h"
#include "terminal/key_decoder.h"

namespace {

// Key entries spelled as TEXTFX_KEYS spells them; "#hh" is the character hh
// (hexadecimal) with scan code 0, "#hh/ss" with scan code ss.
std::vector<KeyEntry> Keys(const std::string& names) {
  // Words are cut at single spaces and empty ones skipped, so an empty string gives no keys, which
  // the cases that expect nothing rely on.
  std::vector<KeyEntry> keys;
  size_t start = 0;
  while (start < names.size()) {
    size_t end = names.find(' ', start);
    if (end == std::string::npos) end = names.size();
    std::string name = names.substr(start, end - start);
    start = end + 1;
    if (name.empty()) continue;
    KeyEntry key = {0, 0};
    bool isBreak = false;
    // "#00/03" gives character 0 and scan code 3: the first strtol stops at the slash and the
    // second reads on behind it. A lone "#" is left to ParseKeyName, as the key of that character.
    if (name[0] == '#' && name.size() > 1) {
      char* end = nullptr;
      key.character = static_cast<uint8_t>(strtol(name.c_str() + 1, &end, 16));
      if (*end == '/') key.scanCode = static_cast<uint8_t>(strtol(end + 1, nullptr, 16));
    } else {
      // ASSERT_TRUE cannot be used in a function that returns a value, so a misspelt name is
      // reported and an entry is still added.
      EXPECT_TRUE(ParseKeyName(name.data(), name.size(), &key, &isBreak)) << name;
    }
    keys.push_back(key);
  }
  return keys;
}

// Entries are compared as text so that a mismatch shows both lists in full, in decimal: "#82"
// reads {130,0}.
std::string Describe(const std::vector<KeyEntry>& keys) {
  std::string text;
  for (KeyEntry k : keys) {
    char entry[16];
    snprintf(entry, sizeof entry, "{%d,%d} ", k.character, k.scanCode);
    text += entry;
  }
  return text;
}

// The two lists grow together: typed[i] came in the same call as keys[i].
struct Decoded {
  std::vector<KeyEntry> keys;
  std::vector<uint32_t> typed;
};

// The callback given to DecodeKeys and ExpireKeys; context must point to a Decoded.
void Collect(KeyEntry key, uint32_t typed, void* context) {
  Decoded* decoded = static_cast<Decoded*>(context);
  decoded->keys.push_back(key);
  decoded->typed.push_back(typed);
}

// Feeds bytes in pieces of at most chunk bytes, then lets the Esc timeout
// pass.
Decoded DecodeTyped(const std::string& bytes, size_t chunk) {
  // The decoder keeps an unfinished sequence between calls, so each run starts with a new one.
  // chunk must be at least 1, or the loop below would never advance.
  KeyDecoder decoder = NewKeyDecoder();
  Decoded decoded;
  for (size_t i = 0; i < bytes.size(); i += chunk)
    DecodeKeys(&decoder, reinterpret_cast<const uint8_t*>(bytes.data()) + i, std::min(chunk, bytes.size() - i),
               Collect, &decoded);
  ExpireKeys(&decoder, Collect, &decoded);
  // Whatever the input, nothing may be left pending once the timeout has passed.
  EXPECT_FALSE(DecoderIsWaiting(&decoder));
  return decoded;
}

std::vector<KeyEntry> Decode(const std::string& bytes, size_t chunk) { return DecodeTyped(bytes, chunk).keys; }

struct DecoderCase {
  const char* what;
  std::string bytes;
  const char* keys;
};

// GoogleTest finds this by the argument's namespace and prints the case's title instead of its raw
// bytes.
void PrintTo(const DecoderCase& c, std::ostream* os) { *os << c.what; }

class KeyDecoding : public ::testing::TestWithParam<DecoderCase> {};

TEST_P(KeyDecoding, GivesThePcKeysWhereverTheInputIsSplit) {
  const DecoderCase& c = GetParam();
  std::vector<KeyEntry> expected = Keys(c.keys);
  // One more than the length hands over the whole input in one call and cannot be 0. Pieces of 1
  // split at every byte; pieces of 2 cut "\x1b[24~" into "\x1b[", "24" and "~".
  for (size_t chunk : {c.bytes.size() + 1, size_t{1}, size_t{2}, size_t{3}}) {
    std::vector<KeyEntry> got = Decode(c.bytes, chunk);
    EXPECT_EQ(Describe(got), Describe(expected)) << "in pieces of " << chunk;
  }
}

// Every case ends with the timeout, so a lone Esc counts as a key here. Some differ by little: Esc
// before x stays a key of its own, while Esc before a whole arrow sequence vanishes. Among the
// late replies two sequences end in R and two in c, yet only F3 and Right are expected, so the
// last byte alone cannot decide. A string holding NUL needs its length given, or it would end
// there.
INSTANTIATE_TEST_SUITE_P(
    Sequences, KeyDecoding,
    ::testing::Values(
        DecoderCase{"CSI arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", "Up Down Right Left"},
        DecoderCase{"SS3 arrows", "\x1bOA\x1bOB\x1bOC\x1bOD", "Up Down Right Left"},
        DecoderCase{"modifiers ignored", "\x1b[1;5A\x1b[1;2D\x1b[3;5~\x1b[24;2~\x1b[1;2P", "Up Left Del F12 F1"},
        DecoderCase{"rxvt shift and control", "\x1b[a\x1bOd\x1b[3$\x1b[5^\x1b[2@", "Up Left Del PgUp Ins"},
        DecoderCase{"home and end, every form", "\x1b[H\x1bOH\x1b[1~\x1b[7~\x1b[F\x1bOF\x1b[4~\x1b[8~",
                    "Home Home Home Home End End End End"},
        DecoderCase{"editing keys", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", "Ins Del PgUp PgDn"},
        DecoderCase{"F1-F4 as SS3", "\x1bOP\x1bOQ\x1bOR\x1bOS\x1bO2P", "F1 F2 F3 F4 F1"},
        DecoderCase{"F1-F12 as CSI ~",
                    "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
                    "F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 F11 F12"},
        DecoderCase{"Linux console F1-F5", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", "F1 F2 F3 F4 F5"},
        DecoderCase{"ordinary keys", std::string("a\x03\r\x7f\x08\t Z\x1a", 9), "a C-c Enter Backspace Backspace Tab Space Z C-z"},
        DecoderCase{"NUL is Ctrl-@, not the break mark", std::string("\0", 1), "#00/03"},
        DecoderCase{"UTF-8 as codepage 437", "\xc3\xa9\xc3\xb1\xe2\x96\x88\xe2\x82\xac\xf0\x9f\x98\x80", "#82 #a4 #db ? ?"},
        DecoderCase{"lone Esc, by the timeout", "\x1b", "Esc"},
        DecoderCase{"Esc typed just before a key", "\x1bx\x1b\x1b", "Esc x Esc Esc"},
        DecoderCase{"Esc then [ or O, by the timeout", "\x1b[", "Esc ["},
        DecoderCase{"Meta before a sequence", "\x1b\x1b[A", "Up"},
        DecoderCase{"replies dropped whole",
                    "\x1b[12;40R\x1b[?1;2c\x1b[?2026;2$y\x1b]11;rgb:0000/0000/0000\x07\x1b_Gi=1;OK\x1b\\"
                    "\x1bP1$r0m\x1b\\\x1b[I",
                    ""},
        DecoderCase{"late replies that look like keys", "\x1b[1;1R\x1b[62;c\x1b[1;2R\x1b[c", "F3 Right"},
        DecoderCase{"unknown sequences dropped whole", "a\x1b[99~b\x1b[200~c\x1bOjd\x1b[[Z", "a b c d"},
        DecoderCase{"an unfinished sequence is dropped at the timeout", "\x1b[1;5", ""},
        DecoderCase{"an unfinished character is dropped", "x\xc3", "x"},
        DecoderCase{"stray bytes dropped", "\x80q\xff", "q"},
        DecoderCase{"a control character breaks a sequence off", "\x1b[1\x03", "C-c"},
        DecoderCase{"ESC breaks a sequence off and starts the next", "\x1b[1\x1b[A\x1bO\x1bOB", "Up Down"}));

// This drives the decoder directly because DecodeTyped always lets the timeout pass, which would
// hide whether a key came before it.
TEST(KeyDecoding, LoneEscWaitsForTheTimeoutAndASequenceDoesNot) {
  KeyDecoder decoder = NewKeyDecoder();
  Decoded decoded;
  DecodeKeys(&decoder, reinterpret_cast<const uint8_t*>("\x1b"), 1, Collect, &decoded);
  // Esc must not be reported yet, since it may be the first byte of a sequence.
  EXPECT_TRUE(decoded.keys.empty());
  EXPECT_TRUE(DecoderIsWaiting(&decoder));
  // The rest of the sequence comes in the next read, before the timeout.
  DecodeKeys(&decoder, reinterpret_cast<const uint8_t*>("[24~"), 4, Collect, &decoded);
  // The closing "~" completes F12 without ExpireKeys, and the Esc held back is part of it, not a
  // key before it.
  EXPECT_EQ(Describe(decoded.keys), Describe(Keys("F12")));
  EXPECT_FALSE(DecoderIsWaiting(&decoder));
}

// The key left unread at the end goes back to the shell only as a printable
// character, as the bytes typed; anything else would change what the user
// types next (Esc makes the next letter a Meta key, F5 leaves "~").
TEST(KeyDecoding, OnlyATypedCharacterIsHandedBack) {
  // The bytes are rebuilt from the typed value and not from the key: the euro sign's key is '?',
  // and handing that back would change what was typed. An empty handedBack means the key is
  // swallowed.
  const struct {
    std::string typed;
    std::string handedBack;
  } cases[] = {
      {"c", "c"},
      {" ", " "},
      {"~", "~"},
      {"\xc3\xa9", "\xc3\xa9"},              // in codepage 437
      {"\xe2\x82\xac", "\xe2\x82\xac"},      // not in it: the key is '?', the shell gets the euro sign
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
      {"\x1b", ""},
      {"\r", ""},
      {"\t", ""},
      {"\x7f", ""},
      {"\x03", ""},
      {std::string("\0", 1), ""},
      {"\xc2\x85", ""},  // a C1 control character
      {"\x1b[15~", ""},
      {"\x1b[A", ""},
      {"\x1bOP", ""},
  };
  for (const auto& c : cases) {
    Decoded decoded = DecodeTyped(c.typed, c.typed.size());
    // typed[0] is read below, so a case without exactly one key has to end the test here.
    ASSERT_EQ(decoded.keys.size(), 1u) << c.typed;
    // Four bytes hold the longest UTF-8 character, such as the last of the printable cases.
    uint8_t bytes[4];
    size_t length = HandedBackBytes(decoded.typed[0], bytes);
    // Length 0 makes an empty string, which is what the control characters and function keys
    // expect.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), length), c.handedBack) << "typed " << c.typed;
  }
}

}  // namespace
