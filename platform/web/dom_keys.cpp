// SPDX-License-Identifier: Zlib
#include "dom_keys.h"

#include <string.h>

#include "pc/keyboard.h"

namespace {

// What the layout puts on the key, for the Ctrl rules: a printable ASCII
// character, letters in lower case; 0 for anything else.
uint32_t Symbol(const char* key) {
  unsigned char c = static_cast<unsigned char>(key[0]);
  if (c < 0x20 || c >= 0x7F || key[1] != '\0') return 0;
  return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

uint8_t PcModifiers(uint8_t modifiers) {
  uint8_t pc = 0;
  if (modifiers & kDomShift) pc |= kShiftHeld;
  if (modifiers & kDomCtrl) pc |= kCtrlHeld;
  if (modifiers & kDomAlt) pc |= kLeftAltHeld;
  if (modifiers & kDomAltGraph) pc |= kRightAltHeld;
  if (modifiers & kDomNumLock) pc |= kNumLockOn;
  return pc;
}

}  // namespace

size_t TranslateDomKeyDown(const char* code, const char* key, uint8_t modifiers, KeyEntry* keys,
                           size_t capacity, bool* isBreak) {
  *isBreak = false;
  if (capacity == 0) return 0;
  if (strcmp(key, "Cancel") == 0) {
    *isBreak = true;
    return 0;
  }
  uint8_t pcModifiers = PcModifiers(modifiers);
  // A layout may move Pause to another key; its key name says so.
  PcKey pcKey = strcmp(key, "Pause") == 0 ? kKeyPause : KeyWithDomCode(code);
  KeyEntry entry;
  switch (TranslatePcKeyDown(pcKey, Symbol(key), pcModifiers, &entry)) {
    case kNoKey:
      return 0;
    case kKey:
      keys[0] = entry;
      return 1;
    case kCtrlBreak:
      *isBreak = true;
      return 0;
    case kCharacterFollows:
      break;
  }
  // The layout's character: one code point, never a key name like "Dead".
  size_t length = strlen(key);
  unsigned char lead = static_cast<unsigned char>(key[0]);
  size_t expected = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  if (length != expected) return 0;
  return TranslatePcText(key, pcModifiers, entry.scanCode, keys, capacity);
}
