// SPDX-License-Identifier: Zlib
// The window platform's parts that need no display: where the picture goes
// in a window, its colours and what keys mean.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "machine/test_hooks.h"
#include "window/geometry.h"
#include "window/key_map.h"

namespace {

// One screen size and the window size expected for it, in pixels. The table fills the fields by
// position and all four are int, so reordering them would change what a row means without a
// compile error.
struct WindowSizeCase {
  int screenWidth, screenHeight;
  int width, height;
};
// googletest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of its type. Without it a failing row would be shown as raw bytes instead of a size such as
// 1366x768.
void PrintTo(const WindowSizeCase& c, std::ostream* os) {
  *os << c.screenWidth << "x" << c.screenHeight;
}

// Holds no state. It ties the test body to its table: the suite name in TEST_P and in
// INSTANTIATE_TEST_SUITE_P must both be this class.
class FirstWindowSize : public ::testing::TestWithParam<WindowSizeCase> {};

TEST_P(FirstWindowSize, IsTheLargestWholeMultipleOf320x240ThatFits) {
  const WindowSizeCase& c = GetParam();
  Size size = InitialWindowSize(c.screenWidth, c.screenHeight);
  EXPECT_EQ(size.width, c.width);
  EXPECT_EQ(size.height, c.height);
}

// The factor is the smaller of width / 320 and height / 240, rounded down and held between 1 and
// 4. 1366x768 gives 4 and 3, so 960x720; at 1279 wide, one pixel short of 1280, the factor drops
// from 4 to 3. 3840x2160 has room for 9 but stays at 4, while 200x100 and even 0x0 still get
// 320x240, larger than the screen.
INSTANTIATE_TEST_SUITE_P(
    Screens, FirstWindowSize,
    ::testing::Values(WindowSizeCase{1280, 1024, 1280, 960}, WindowSizeCase{1280, 960, 1280, 960},
                      WindowSizeCase{3840, 2160, 1280, 960}, WindowSizeCase{1920, 1080, 1280, 960},
                      WindowSizeCase{1279, 1024, 960, 720}, WindowSizeCase{1366, 768, 960, 720},
                      WindowSizeCase{1024, 768, 960, 720}, WindowSizeCase{800, 600, 640, 480},
                      WindowSizeCase{640, 479, 320, 240}, WindowSizeCase{200, 100, 320, 240},
                      WindowSizeCase{0, 0, 320, 240}));

// An output size and the area the picture should fill in it. The rows give area as x, y, width,
// height.
struct LetterboxCase {
  int outputWidth, outputHeight;
  Area area;
};
void PrintTo(const LetterboxCase& c, std::ostream* os) {
  *os << c.outputWidth << "x" << c.outputHeight;
}

class Letterbox : public ::testing::TestWithParam<LetterboxCase> {};

TEST_P(Letterbox, IsTheLargestCentred4To3Area) {
  const LetterboxCase& c = GetParam();
  Area area = LetterboxArea(c.outputWidth, c.outputHeight);
  // Position and size are checked one by one without stopping, so a single run shows whether the
  // centring, the scaling or both are off.
  EXPECT_EQ(area.x, c.area.x);
  EXPECT_EQ(area.y, c.area.y);
  EXPECT_EQ(area.width, c.area.width);
  EXPECT_EQ(area.height, c.area.height);
}

// The tighter side sets the size and the rest is split evenly, rounding down. 1920x1080 is limited
// by height: 1080 * 4 / 3 = 1440 wide, leaving (1920 - 1440) / 2 = 240 on the left. 320x200 gives
// 266.67, cut to 266, and x = 27. At 641x480 the one spare pixel halves to 0. An empty output must
// give an empty area, not a failure.
INSTANTIATE_TEST_SUITE_P(Outputs, Letterbox,
                         ::testing::Values(LetterboxCase{1280, 960, {0, 0, 1280, 960}},
                                           LetterboxCase{1920, 1080, {240, 0, 1440, 1080}},
                                           LetterboxCase{800, 800, {0, 100, 800, 600}},
                                           LetterboxCase{641, 480, {0, 0, 640, 480}},
                                           LetterboxCase{320, 200, {27, 0, 266, 200}},
                                           LetterboxCase{0, 0, {0, 0, 0, 0}}));

// x and y are the expected factors across and down, not a position. A maxWidth or maxHeight of 0
// stands for no limit.
struct PrescaleCase {
  Area area;
  int maxWidth, maxHeight;
  int x, y;
};
void PrintTo(const PrescaleCase& c, std::ostream* os) {
  *os << c.area.width << "x" << c.area.height << " within " << c.maxWidth << "x" << c.maxHeight;
}

class Prescale : public ::testing::TestWithParam<PrescaleCase> {};

TEST_P(Prescale, ReachesTheAreaInWholeFactorsWithinTheTextureLimit) {
  const PrescaleCase& c = GetParam();
  Size factors = PrescaleFactors(c.area, c.maxWidth, c.maxHeight);
  EXPECT_EQ(factors.width, c.x);
  EXPECT_EQ(factors.height, c.y);
}

// The factors bring a 320x200 picture up to at least the area's size, so they round up: 1440 / 320
// = 4.5 gives 5 and 1080 / 200 = 5.4 gives 6. A texture limit rounds down instead: with 1024 the
// width allows 3 (960) though the area wants 4, and the height still allows 5 (1000). Neither
// factor falls below 1, even where the limit of 200x100 is smaller than the picture.
INSTANTIATE_TEST_SUITE_P(Areas, Prescale,
                         ::testing::Values(PrescaleCase{{0, 0, 1280, 960}, 0, 0, 4, 5},
                                           PrescaleCase{{240, 0, 1440, 1080}, 16384, 16384, 5, 6},
                                           PrescaleCase{{0, 0, 320, 240}, 0, 0, 1, 2},
                                           PrescaleCase{{0, 0, 320, 200}, 0, 0, 1, 1},
                                           PrescaleCase{{0, 0, 100, 75}, 0, 0, 1, 1},
                                           PrescaleCase{{0, 0, 1280, 960}, 1024, 1024, 3, 5},
                                           PrescaleCase{{0, 0, 1280, 960}, 200, 100, 1, 1}));

// A key press as SDL reports it and what it should turn into. scancode is the key's place and
// keycode the symbol the layout gives it; some rows make them disagree on purpose to pin down
// which one decides.
struct KeyDownCase {
  const char* name;
  SDL_Scancode scancode;
  SDL_Keycode keycode;
  uint16_t modifiers;
  KeyDownMeaning meaning;
  KeyEntry key;  // compared for kKey and kCharacterFollows
};
void PrintTo(const KeyDownCase& c, std::ostream* os) { *os << c.name; }

class KeyDown : public ::testing::TestWithParam<KeyDownCase> {};

TEST_P(KeyDown, MeansWhatThePcKeyboardGives) {
  const KeyDownCase& c = GetParam();
  // No row expects 0xEE, so a field that TranslateKeyDown leaves unwritten shows up as a mismatch
  // instead of passing by chance as 0.
  KeyEntry key = {0xEE, 0xEE};
  KeyDownMeaning meaning = TranslateKeyDown(c.scancode, c.keycode, c.modifiers, &key);
  // A wrong meaning ends the test here, as comparing the entry would then only add misleading
  // failures.
  ASSERT_EQ(meaning, c.meaning);
  if (meaning == kKey || meaning == kCharacterFollows) {
    EXPECT_EQ(key.character, c.key.character);
    EXPECT_EQ(key.scanCode, c.key.scanCode);
  }
}

// No modifier at all, which includes NumLock being off; the keypad rows depend on that.
const uint16_t kNone = KMOD_NONE;

// Ctrl with a letter gives its number in the alphabet by the layout's symbol: the key at Q that
// types A gives 1, with scan code 0x10. For a symbol outside Latin (0x441) the key's place
// decides, so C still gives 3. Function keys change scan code with the modifier: Ctrl+F10 is 0x5E
// + 9 = 0x67, and F2 with Alt and Ctrl takes Alt's 0x68 + 1 = 0x69. Left Alt with a letter gives
// no key, while right Alt still types. NumLock makes keypad 8 type a character, but Ctrl outranks
// NumLock.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyDown,
    ::testing::Values(
        KeyDownCase{"Letter", SDL_SCANCODE_A, SDLK_a, kNone, kCharacterFollows, {0, 0x1E}},
        KeyDownCase{
            "ShiftedDigit", SDL_SCANCODE_1, SDLK_1, KMOD_LSHIFT, kCharacterFollows, {0, 0x02}},
        KeyDownCase{"Space", SDL_SCANCODE_SPACE, SDLK_SPACE, kNone, kCharacterFollows, {0, 0x39}},
        KeyDownCase{"AltGrTypes", SDL_SCANCODE_Q, SDLK_q, KMOD_RALT, kCharacterFollows, {0, 0x10}},
        KeyDownCase{"LeftAltLetter", SDL_SCANCODE_X, SDLK_x, KMOD_LALT, kNoKey, {}},
        KeyDownCase{"CtrlC", SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL, kKey, {3, 0x2E}},
        KeyDownCase{"CtrlZ", SDL_SCANCODE_Z, SDLK_z, KMOD_RCTRL | KMOD_LSHIFT, kKey, {26, 0x2C}},
        KeyDownCase{"CtrlFollowsLayout", SDL_SCANCODE_Q, SDLK_a, KMOD_LCTRL, kKey, {1, 0x10}},
        KeyDownCase{"CtrlWithoutLatinLetter", SDL_SCANCODE_C, 0x441, KMOD_LCTRL, kKey, {3, 0x2E}},
        KeyDownCase{"CtrlBracket",
                    SDL_SCANCODE_LEFTBRACKET,
                    SDLK_LEFTBRACKET,
                    KMOD_LCTRL,
                    kKey,
                    {27, 0x1A}},
        KeyDownCase{"CtrlDigit", SDL_SCANCODE_1, SDLK_1, KMOD_LCTRL, kNoKey, {}},
        KeyDownCase{"CtrlAltLetter", SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL | KMOD_LALT, kNoKey, {}},
        KeyDownCase{"Escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, kNone, kKey, {27, 0x01}},
        KeyDownCase{"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, kNone, kKey, {13, 0x1C}},
        KeyDownCase{"KeypadEnter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, kNone, kKey, {13, 0x1C}},
        KeyDownCase{"CtrlEnter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LCTRL, kKey, {10, 0x1C}},
        KeyDownCase{"Tab", SDL_SCANCODE_TAB, SDLK_TAB, kNone, kKey, {9, 0x0F}},
        KeyDownCase{"ShiftTab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT, kKey, {0, 0x0F}},
        KeyDownCase{"AltTab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LALT, kNoKey, {}},
        KeyDownCase{"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, kNone, kKey, {8, 0x0E}},
        KeyDownCase{"F1", SDL_SCANCODE_F1, SDLK_F1, kNone, kKey, {0, 0x3B}},
        KeyDownCase{"ShiftF1", SDL_SCANCODE_F1, SDLK_F1, KMOD_RSHIFT, kKey, {0, 0x54}},
        KeyDownCase{"CtrlF10", SDL_SCANCODE_F10, SDLK_F10, KMOD_LCTRL, kKey, {0, 0x67}},
        KeyDownCase{
            "AltBeforeCtrl", SDL_SCANCODE_F2, SDLK_F2, KMOD_LALT | KMOD_LCTRL, kKey, {0, 0x69}},
        KeyDownCase{"F11", SDL_SCANCODE_F11, SDLK_F11, kNone, kKey, {0, 0x85}},
        KeyDownCase{"AltF12", SDL_SCANCODE_F12, SDLK_F12, KMOD_LALT, kKey, {0, 0x8C}},
        KeyDownCase{"Up", SDL_SCANCODE_UP, SDLK_UP, kNone, kKey, {0, 0x48}},
        KeyDownCase{"ShiftUpIsUp", SDL_SCANCODE_UP, SDLK_UP, KMOD_LSHIFT, kKey, {0, 0x48}},
        KeyDownCase{"CtrlLeft", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_LCTRL, kKey, {0, 0x73}},
        KeyDownCase{"Delete", SDL_SCANCODE_DELETE, SDLK_DELETE, kNone, kKey, {0, 0x53}},
        KeyDownCase{"PageDown", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, kNone, kKey, {0, 0x51}},
        // The key's place decides, whatever symbol the layout gives it.
        KeyDownCase{"PositionNotSymbol", SDL_SCANCODE_HOME, SDLK_a, kNone, kKey, {0, 0x47}},
        KeyDownCase{"KeypadWithoutNumLock", SDL_SCANCODE_KP_8, SDLK_KP_8, kNone, kKey, {0, 0x48}},
        KeyDownCase{"KeypadWithNumLock",
                    SDL_SCANCODE_KP_8,
                    SDLK_KP_8,
                    KMOD_NUM,
                    kCharacterFollows,
                    {0, 0x48}},
        KeyDownCase{"CtrlKeypadWithNumLock",
                    SDL_SCANCODE_KP_7,
                    SDLK_KP_7,
                    KMOD_NUM | KMOD_LCTRL,
                    kKey,
                    {0, 0x77}},
        KeyDownCase{"Keypad5WithoutNumLock", SDL_SCANCODE_KP_5, SDLK_KP_5, kNone, kNoKey, {}},
        KeyDownCase{"CtrlPause", SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_RCTRL, kCtrlBreak, {}},
        KeyDownCase{"Pause", SDL_SCANCODE_PAUSE, SDLK_PAUSE, kNone, kNoKey, {}},
        KeyDownCase{"Shift", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, kNoKey, {}},
        KeyDownCase{"CapsLock", SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, kNone, kNoKey, {}}),
    [](const ::testing::TestParamInfo<KeyDownCase>& info) { return std::string(info.param.name); });

// A piece of typed text and the codepage 437 characters expected from it, in order. The scan code
// is no field because the test passes the same one for every row.
struct TextCase {
  const char* name;
  const char* utf8;
  uint16_t modifiers;
  size_t capacity;
  std::vector<uint8_t> characters;
};
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class Text : public ::testing::TestWithParam<TextCase> {};

TEST_P(Text, GivesCodepage437CharactersWithTheKeysScanCode) {
  const TextCase& c = GetParam();
  // Sets the upper bound for a row's capacity: a row with more than 8 would let TranslateText
  // write past the array.
  KeyEntry keys[8];
  size_t count = TranslateText(c.utf8, c.modifiers, 0x12, keys, c.capacity);
  // Has to stop the test on a mismatch, since the loop indexes both keys and c.characters up to
  // count.
  ASSERT_EQ(count, c.characters.size());
  for (size_t i = 0; i < count; ++i) {
    EXPECT_EQ(keys[i].character, c.characters[i]) << i;
    EXPECT_EQ(keys[i].scanCode, 0x12) << i;
  }
}

// UTF-8 C3 A9 (U+00E9) becomes 0x82, while the euro sign has no place in the codepage and yields
// nothing. A lone lead byte is dropped without taking the following 'a' with it. Some literals are
// split because a hex escape runs on through every hex digit: "\xB1b" would be read as one escape.
// Right Alt and Shift let text through; left Alt and Ctrl suppress it.
INSTANTIATE_TEST_SUITE_P(Texts, Text,
                         ::testing::Values(TextCase{"Ascii", "e", kNone, 8, {'e'}},
                                           TextCase{"Accented", "\xC3\xA9", kNone, 8, {0x82}},
                                           TextCase{"Sharp", "\xC3\x9F", KMOD_RALT, 8, {0xE1}},
                                           TextCase{"Pound", "\xC2\xA3", KMOD_LSHIFT, 8, {0x9C}},
                                           TextCase{"NotInCodepage", "\xE2\x82\xAC", kNone, 8, {}},
                                           TextCase{"Several",
                                                    "a\xC3\xB1"
                                                    "b",
                                                    kNone,
                                                    8,
                                                    {'a', 0xA4, 'b'}},
                                           TextCase{"MalformedIsSkipped",
                                                    "\xC3"
                                                    "a",
                                                    kNone,
                                                    8,
                                                    {'a'}},
                                           TextCase{"WithinCapacity", "abc", kNone, 2, {'a', 'b'}},
                                           TextCase{"LeftAltSwallows", "x", KMOD_LALT, 8, {}},
                                           TextCase{"CtrlSwallows", "1", KMOD_RCTRL, 8, {}}),
                         [](const ::testing::TestParamInfo<TextCase>& info) {
                           // The name becomes part of the test's own name, so googletest needs it
                           // unique within the table and made of letters, digits or underscores,
                           // without spaces.
                           return std::string(info.param.name);
                         });

}  // namespace
