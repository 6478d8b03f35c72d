// SPDX-License-Identifier: Zlib
// What the page's keydowns mean as PC keys: the browser's names for the
// keys' places and the layout's characters, through the window's rules.

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "web/dom_keys.h"

namespace {

struct DomKeyCase {
  const char* code;
  const char* key;
  uint8_t modifiers;
  std::vector<KeyEntry> entries;
  bool isBreak;
};
void PrintTo(const DomKeyCase& c, std::ostream* os) {
  *os << c.code << " \"" << c.key << "\" modifiers " << int{c.modifiers};
}

class DomKeyDown : public ::testing::TestWithParam<DomKeyCase> {};

TEST_P(DomKeyDown, GivesThePcKeys) {
  const DomKeyCase& c = GetParam();
  KeyEntry keys[4];
  bool isBreak = !c.isBreak;
  size_t count = TranslateDomKeyDown(c.code, c.key, c.modifiers, keys, 4, &isBreak);
  EXPECT_EQ(isBreak, c.isBreak);
  ASSERT_EQ(count, c.entries.size());
  for (size_t i = 0; i < count; ++i) {
    EXPECT_EQ(keys[i].character, c.entries[i].character) << "entry " << i;
    EXPECT_EQ(keys[i].scanCode, c.entries[i].scanCode) << "entry " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, DomKeyDown,
    ::testing::Values(
        // Typed characters come from the layout, scan codes from the place.
        DomKeyCase{"KeyA", "a", 0, {{'a', 0x1E}}, false},
        DomKeyCase{"KeyA", "A", kDomShift, {{'A', 0x1E}}, false},
        DomKeyCase{"KeyQ", "a", 0, {{'a', 0x10}}, false},  // AZERTY
        DomKeyCase{"KeyZ", "z", 0, {{'z', 0x2C}}, false},
        DomKeyCase{"Digit1", "1", 0, {{'1', 0x02}}, false},
        DomKeyCase{"Digit9", "9", 0, {{'9', 0x0A}}, false},
        DomKeyCase{"Digit0", "0", 0, {{'0', 0x0B}}, false},
        DomKeyCase{"Digit2", "\xC3\xA9", 0, {{0x82, 0x03}}, false},  // é on a French layout
        DomKeyCase{"Space", " ", 0, {{' ', 0x39}}, false},
        DomKeyCase{"IntlBackslash", "<", 0, {{'<', 0x56}}, false},
        DomKeyCase{"KeyE", "\xE2\x82\xAC", kDomAltGraph, {}, false},  // €, not in the code page
        DomKeyCase{"KeyQ", "@", kDomAltGraph, {{'@', 0x10}}, false},
        DomKeyCase{"KeyA", "a", kDomAlt, {}, false},
        DomKeyCase{"BracketLeft", "Dead", 0, {}, false},
        // Control characters and Ctrl with a letter.
        DomKeyCase{"Escape", "Escape", 0, {{27, 0x01}}, false},
        DomKeyCase{"Enter", "Enter", 0, {{13, 0x1C}}, false},
        DomKeyCase{"NumpadEnter", "Enter", 0, {{13, 0x1C}}, false},
        DomKeyCase{"Tab", "Tab", 0, {{9, 0x0F}}, false},
        DomKeyCase{"Backspace", "Backspace", 0, {{8, 0x0E}}, false},
        DomKeyCase{"KeyC", "c", kDomCtrl, {{3, 0x2E}}, false},
        DomKeyCase{"KeyQ", "a", kDomCtrl, {{1, 0x10}}, false},
        DomKeyCase{"BracketLeft", "[", kDomCtrl, {{27, 0x1A}}, false},
        // Extended keys: 0 and the scan code, with their modifiers.
        DomKeyCase{"ArrowUp", "ArrowUp", 0, {{0, 0x48}}, false},
        DomKeyCase{"ArrowLeft", "ArrowLeft", kDomCtrl, {{0, 0x73}}, false},
        DomKeyCase{"Delete", "Delete", 0, {{0, 0x53}}, false},
        DomKeyCase{"F1", "F1", 0, {{0, 0x3B}}, false},
        DomKeyCase{"F9", "F9", kDomShift, {{0, 0x5C}}, false},
        DomKeyCase{"F10", "F10", 0, {{0, 0x44}}, false},
        DomKeyCase{"F12", "F12", kDomAlt, {{0, 0x8C}}, false},
        DomKeyCase{"Tab", "Tab", kDomShift, {{0, 0x0F}}, false},
        // The keypad types digits with Num Lock on, moves the cursor without.
        DomKeyCase{"Numpad7", "7", kDomNumLock, {{'7', 0x47}}, false},
        DomKeyCase{"Numpad0", "0", kDomNumLock, {{'0', 0x52}}, false},
        DomKeyCase{"Numpad7", "Home", 0, {{0, 0x47}}, false},
        DomKeyCase{"Numpad5", "Clear", 0, {}, false},
        // Ctrl-Break, and keys that put nothing in the queue.
        DomKeyCase{"Pause", "Pause", kDomCtrl, {}, true},
        DomKeyCase{"Pause", "Cancel", kDomCtrl, {}, true},
        DomKeyCase{"Pause", "Pause", 0, {}, false},
        DomKeyCase{"ShiftLeft", "Shift", kDomShift, {}, false},
        DomKeyCase{"ControlLeft", "Control", kDomCtrl, {}, false},
        DomKeyCase{"CapsLock", "CapsLock", 0, {}, false},
        DomKeyCase{"F13", "F13", 0, {}, false},
        DomKeyCase{"Key", "", 0, {}, false}));

}  // namespace
