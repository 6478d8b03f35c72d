// SPDX-License-Identifier: Zlib
#pragma once

// What a browser's keydown means as PC keys, by the rules of
// pc/keyboard.h: KeyboardEvent.code names the key's place on the keyboard,
// which gives the scan code and the extended keys, and KeyboardEvent.key is
// what the layout makes of it, which gives the character.

#include <stddef.h>
#include <stdint.h>

#include "pc/keys.h"

// The modifiers held at a keydown, as the page reports them.
enum DomModifier : uint8_t {
  kDomShift = 1,
  kDomCtrl = 2,
  kDomAlt = 4,        // the left Alt
  kDomAltGraph = 8,   // the right Alt, AltGr on layouts that have it
  kDomNumLock = 16,
};

// Writes the entries one keydown puts into the keyboard queue, auto-repeated
// ones included, and returns their number (at most capacity; 0 for a
// modifier, a dead key or a key the PC lacks). Ctrl+Pause and the key
// "Cancel" (what some systems make of Ctrl+Pause) set *isBreak instead.
size_t TranslateDomKeyDown(const char* code, const char* key, uint8_t modifiers, KeyEntry* keys,
                           size_t capacity, bool* isBreak);
