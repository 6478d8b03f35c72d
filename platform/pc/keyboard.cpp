// SPDX-License-Identifier: Zlib
#include "keyboard.h"

#include "codepage437.h"

namespace {

// Ctrl with the keys that give the other control characters on the PC, by
// what the layout puts on them.
struct CtrlPunctuation {
  uint32_t symbol;
  uint8_t character;
};
const CtrlPunctuation kCtrlPunctuation[] = {{'[', 27}, {'\\', 28}, {']', 29}, {'-', 31}};

// Ctrl+letter is the letter's place in the alphabet; the letter is the one
// the layout puts on the key, or the key's place where the layout has none.
uint8_t CtrlLetter(PcKey key, uint32_t symbol) {
  if (symbol >= 'a' && symbol <= 'z') return static_cast<uint8_t>(symbol - 'a' + 1);
  if (key >= kKeyA && key <= kKeyZ) return static_cast<uint8_t>(key - kKeyA + 1);
  return 0;
}

// Decodes one UTF-8 sequence at *p and moves past it; a malformed sequence
// gives 0xFFFD.
uint32_t NextCodePoint(const char** p) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(*p);
  uint32_t codePoint;
  int following;
  if (s[0] < 0x80) {
    codePoint = s[0];
    following = 0;
  } else if ((s[0] & 0xE0) == 0xC0) {
    codePoint = s[0] & 0x1F;
    following = 1;
  } else if ((s[0] & 0xF0) == 0xE0) {
    codePoint = s[0] & 0x0F;
    following = 2;
  } else if ((s[0] & 0xF8) == 0xF0) {
    codePoint = s[0] & 0x07;
    following = 3;
  } else {
    *p += 1;
    return 0xFFFD;
  }
  int used = 1;
  for (; used <= following; ++used) {
    if ((s[used] & 0xC0) != 0x80) {
      *p += used;
      return 0xFFFD;
    }
    codePoint = codePoint << 6 | (s[used] & 0x3F);
  }
  *p += used;
  return codePoint;
}

}  // namespace

KeyDownMeaning TranslatePcKeyDown(PcKey key, uint32_t symbol, uint8_t modifiers, KeyEntry* entry) {
  bool alt = modifiers & (kLeftAltHeld | kRightAltHeld);
  bool ctrl = modifiers & kCtrlHeld;
  bool shift = modifiers & kShiftHeld;
  const PcKeyFacts& facts = kPcKeys[key < kPcKeyCount ? key : kNoPcKey];
  if (facts.kind == kPauseKey) return ctrl ? kCtrlBreak : kNoKey;

  // With Num Lock on the keypad types digits, unless Ctrl or Alt is held.
  bool keypad = facts.kind == kKeypadKey;
  bool keypadTypes = keypad && (modifiers & kNumLockOn) && !ctrl && !alt;
  if (!keypadTypes) {
    uint8_t code = alt ? facts.extended[3] : ctrl ? facts.extended[2] : shift ? facts.extended[1] : facts.extended[0];
    if (code != 0) {
      *entry = KeyEntry{0, code};
      return kKey;
    }
  }
  if (keypad) {
    if (!keypadTypes) return kNoKey;
    *entry = KeyEntry{0, facts.scanCode};
    return kCharacterFollows;
  }

  if (facts.kind == kControlKey) {
    uint8_t character = ctrl ? facts.ctrlCharacter : facts.character;
    if (alt || character == 0) return kNoKey;
    *entry = KeyEntry{character, facts.scanCode};
    return kKey;
  }

  if (facts.kind != kTypingKey || facts.scanCode == 0) return kNoKey;
  if (ctrl) {
    if (alt) return kNoKey;
    uint8_t character = CtrlLetter(key, symbol);
    for (const CtrlPunctuation& punctuation : kCtrlPunctuation)
      if (punctuation.symbol == symbol) character = punctuation.character;
    if (character == 0) return kNoKey;
    *entry = KeyEntry{character, facts.scanCode};
    return kKey;
  }
  if (modifiers & kLeftAltHeld) return kNoKey;
  *entry = KeyEntry{0, facts.scanCode};
  return kCharacterFollows;
}

size_t TranslatePcText(const char* utf8, uint8_t modifiers, uint8_t scanCode, KeyEntry* entries,
                       size_t capacity) {
  if (modifiers & (kLeftAltHeld | kCtrlHeld)) return 0;
  size_t count = 0;
  for (const char* p = utf8; *p && count < capacity;) {
    uint8_t character = Codepage437Byte(NextCodePoint(&p));
    if (character != 0) entries[count++] = KeyEntry{character, scanCode};
  }
  return count;
}
