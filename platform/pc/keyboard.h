// SPDX-License-Identifier: Zlib
#pragma once

// What a key press means to a PC program, the way the BIOS keyboard service
// reports it: a character and the key's scan code, or 0 and the scan code
// of an extended key. Keys come by position (keys.h), so the extended keys
// and the scan codes are those of the same place on a PC keyboard;
// characters come from the layout, as the host's text input gives them.
// The window and the page share these rules.

#include <stddef.h>
#include <stdint.h>

#include "keys.h"

// The modifiers held at a key press.
enum KeyModifier : uint8_t {
  kShiftHeld = 1,
  kCtrlHeld = 2,
  kLeftAltHeld = 4,
  kRightAltHeld = 8,  // AltGr on the layouts that have it
  kNumLockOn = 16,
};

enum KeyDownMeaning {
  kNoKey,             // nothing reaches the PC: Pause, left Alt + a typing key, a key the PC lacks ...
  kKey,               // *entry is the whole key
  kCharacterFollows,  // the text input that follows gives the character; *entry holds the scan code
  kCtrlBreak,         // Ctrl+Pause
};

// One key-down (auto-repeated ones included, as the PC repeats keys) of key,
// with modifiers (KeyModifier bits) held. symbol is what the layout puts on
// the key when it is a printable ASCII character (letters in lower case),
// else 0: it picks the control character of Ctrl with a letter or with
// [ \ ] -.
KeyDownMeaning TranslatePcKeyDown(PcKey key, uint32_t symbol, uint8_t modifiers, KeyEntry* entry);

// One text input (UTF-8) that a kCharacterFollows key-down gave, with its
// modifiers and scan code. Each character that codepage 437 has becomes one
// entry with that scan code; others are dropped. Text typed with the left
// Alt or a Ctrl key held gives nothing: on the PC those are no characters.
// Returns the number of entries written, at most capacity.
size_t TranslatePcText(const char* utf8, uint8_t modifiers, uint8_t scanCode, KeyEntry* entries,
                       size_t capacity);
