#include "key_map.h"

#include <SDL_keyboard.h>

#include "pc/codepage437.h"

namespace {

// Scan codes of the typing keys, whose characters come from text input.
struct TypingKey {
  SDL_Scancode position;
  uint8_t scanCode;
};
const TypingKey kTypingKeys[] = {
    {SDL_SCANCODE_A, 0x1E}, {SDL_SCANCODE_B, 0x30}, {SDL_SCANCODE_C, 0x2E}, {SDL_SCANCODE_D, 0x20},
    {SDL_SCANCODE_E, 0x12}, {SDL_SCANCODE_F, 0x21}, {SDL_SCANCODE_G, 0x22}, {SDL_SCANCODE_H, 0x23},
    {SDL_SCANCODE_I, 0x17}, {SDL_SCANCODE_J, 0x24}, {SDL_SCANCODE_K, 0x25}, {SDL_SCANCODE_L, 0x26},
    {SDL_SCANCODE_M, 0x32}, {SDL_SCANCODE_N, 0x31}, {SDL_SCANCODE_O, 0x18}, {SDL_SCANCODE_P, 0x19},
    {SDL_SCANCODE_Q, 0x10}, {SDL_SCANCODE_R, 0x13}, {SDL_SCANCODE_S, 0x1F}, {SDL_SCANCODE_T, 0x14},
    {SDL_SCANCODE_U, 0x16}, {SDL_SCANCODE_V, 0x2F}, {SDL_SCANCODE_W, 0x11}, {SDL_SCANCODE_X, 0x2D},
    {SDL_SCANCODE_Y, 0x15}, {SDL_SCANCODE_Z, 0x2C},
    {SDL_SCANCODE_1, 0x02}, {SDL_SCANCODE_2, 0x03}, {SDL_SCANCODE_3, 0x04}, {SDL_SCANCODE_4, 0x05},
    {SDL_SCANCODE_5, 0x06}, {SDL_SCANCODE_6, 0x07}, {SDL_SCANCODE_7, 0x08}, {SDL_SCANCODE_8, 0x09},
    {SDL_SCANCODE_9, 0x0A}, {SDL_SCANCODE_0, 0x0B},
    {SDL_SCANCODE_MINUS, 0x0C}, {SDL_SCANCODE_EQUALS, 0x0D}, {SDL_SCANCODE_LEFTBRACKET, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B}, {SDL_SCANCODE_SEMICOLON, 0x27},
    {SDL_SCANCODE_APOSTROPHE, 0x28}, {SDL_SCANCODE_GRAVE, 0x29}, {SDL_SCANCODE_BACKSLASH, 0x2B},
    {SDL_SCANCODE_NONUSHASH, 0x2B}, {SDL_SCANCODE_COMMA, 0x33}, {SDL_SCANCODE_PERIOD, 0x34},
    {SDL_SCANCODE_SLASH, 0x35}, {SDL_SCANCODE_NONUSBACKSLASH, 0x56}, {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_KP_DIVIDE, 0x35}, {SDL_SCANCODE_KP_MULTIPLY, 0x37},
    {SDL_SCANCODE_KP_MINUS, 0x4A}, {SDL_SCANCODE_KP_PLUS, 0x4E},
};

// Keypad keys that type digits with Num Lock on and are the cursor keys
// with it off.
const TypingKey kKeypadDigits[] = {
    {SDL_SCANCODE_KP_7, 0x47}, {SDL_SCANCODE_KP_8, 0x48}, {SDL_SCANCODE_KP_9, 0x49},
    {SDL_SCANCODE_KP_4, 0x4B}, {SDL_SCANCODE_KP_5, 0x4C}, {SDL_SCANCODE_KP_6, 0x4D},
    {SDL_SCANCODE_KP_1, 0x4F}, {SDL_SCANCODE_KP_2, 0x50}, {SDL_SCANCODE_KP_3, 0x51},
    {SDL_SCANCODE_KP_0, 0x52}, {SDL_SCANCODE_KP_PERIOD, 0x53},
};

// Extended keys: character 0 and these scan codes, alone and with Shift,
// Ctrl or Alt (the BIOS looks at Alt first, then Ctrl, then Shift). 0: no
// key for that combination.
struct ExtendedKey {
  SDL_Scancode position;
  uint8_t plain, shift, ctrl, alt;
};
const ExtendedKey kExtendedKeys[] = {
    {SDL_SCANCODE_F1, 0x3B, 0x54, 0x5E, 0x68},  {SDL_SCANCODE_F2, 0x3C, 0x55, 0x5F, 0x69},
    {SDL_SCANCODE_F3, 0x3D, 0x56, 0x60, 0x6A},  {SDL_SCANCODE_F4, 0x3E, 0x57, 0x61, 0x6B},
    {SDL_SCANCODE_F5, 0x3F, 0x58, 0x62, 0x6C},  {SDL_SCANCODE_F6, 0x40, 0x59, 0x63, 0x6D},
    {SDL_SCANCODE_F7, 0x41, 0x5A, 0x64, 0x6E},  {SDL_SCANCODE_F8, 0x42, 0x5B, 0x65, 0x6F},
    {SDL_SCANCODE_F9, 0x43, 0x5C, 0x66, 0x70},  {SDL_SCANCODE_F10, 0x44, 0x5D, 0x67, 0x71},
    {SDL_SCANCODE_F11, 0x85, 0x87, 0x89, 0x8B}, {SDL_SCANCODE_F12, 0x86, 0x88, 0x8A, 0x8C},
    {SDL_SCANCODE_HOME, 0x47, 0x47, 0x77, 0x97},   {SDL_SCANCODE_UP, 0x48, 0x48, 0x8D, 0x98},
    {SDL_SCANCODE_PAGEUP, 0x49, 0x49, 0x84, 0x99}, {SDL_SCANCODE_LEFT, 0x4B, 0x4B, 0x73, 0x9B},
    {SDL_SCANCODE_RIGHT, 0x4D, 0x4D, 0x74, 0x9D},  {SDL_SCANCODE_END, 0x4F, 0x4F, 0x75, 0x9F},
    {SDL_SCANCODE_DOWN, 0x50, 0x50, 0x91, 0xA0},   {SDL_SCANCODE_PAGEDOWN, 0x51, 0x51, 0x76, 0xA1},
    {SDL_SCANCODE_INSERT, 0x52, 0x52, 0x92, 0xA2}, {SDL_SCANCODE_DELETE, 0x53, 0x53, 0x93, 0xA3},
    // With Num Lock off: the keypad's own place in the cursor block. Its 5
    // is no key then.
    {SDL_SCANCODE_KP_7, 0x47, 0x47, 0x77, 0},      {SDL_SCANCODE_KP_8, 0x48, 0x48, 0x8D, 0},
    {SDL_SCANCODE_KP_9, 0x49, 0x49, 0x84, 0},      {SDL_SCANCODE_KP_4, 0x4B, 0x4B, 0x73, 0},
    {SDL_SCANCODE_KP_6, 0x4D, 0x4D, 0x74, 0},      {SDL_SCANCODE_KP_1, 0x4F, 0x4F, 0x75, 0},
    {SDL_SCANCODE_KP_2, 0x50, 0x50, 0x91, 0},      {SDL_SCANCODE_KP_3, 0x51, 0x51, 0x76, 0},
    {SDL_SCANCODE_KP_0, 0x52, 0x52, 0x92, 0},      {SDL_SCANCODE_KP_PERIOD, 0x53, 0x53, 0x93, 0},
    // Shift+Tab is the one extended key of the typing block.
    {SDL_SCANCODE_TAB, 0, 0x0F, 0, 0},
};

// Keys whose characters are control characters: they come from the key-down,
// since text input carries no control characters.
struct ControlKey {
  SDL_Scancode position;
  uint8_t scanCode;
  uint8_t plain, ctrl;  // characters; 0 with ctrl: no key
};
const ControlKey kControlKeys[] = {
    {SDL_SCANCODE_ESCAPE, 0x01, 27, 27},   {SDL_SCANCODE_RETURN, 0x1C, 13, 10},
    {SDL_SCANCODE_KP_ENTER, 0x1C, 13, 10}, {SDL_SCANCODE_TAB, 0x0F, 9, 0},
    {SDL_SCANCODE_BACKSPACE, 0x0E, 8, 127},
};

// Ctrl with the keys that give the other control characters on the PC.
struct CtrlPunctuation {
  SDL_Keycode symbol;
  uint8_t character;
};
const CtrlPunctuation kCtrlPunctuation[] = {
    {SDLK_LEFTBRACKET, 27}, {SDLK_BACKSLASH, 28}, {SDLK_RIGHTBRACKET, 29}, {SDLK_MINUS, 31},
};

uint8_t TypingScanCode(SDL_Scancode position) {
  for (const TypingKey& typing : kTypingKeys)
    if (typing.position == position) return typing.scanCode;
  return 0;
}

uint8_t KeypadScanCode(SDL_Scancode position) {
  for (const TypingKey& digit : kKeypadDigits)
    if (digit.position == position) return digit.scanCode;
  return 0;
}

bool IsKeypadDigit(SDL_Scancode position) { return KeypadScanCode(position) != 0; }

// Ctrl+letter is the letter's place in the alphabet; the letter is the one
// the layout puts on the key, or the key's place where the layout has none.
uint8_t CtrlLetter(SDL_Scancode position, SDL_Keycode symbol) {
  if (symbol >= SDLK_a && symbol <= SDLK_z) return static_cast<uint8_t>(symbol - SDLK_a + 1);
  if (position >= SDL_SCANCODE_A && position <= SDL_SCANCODE_Z)
    return static_cast<uint8_t>(position - SDL_SCANCODE_A + 1);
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

KeyDownMeaning TranslateKeyDown(SDL_Scancode scancode, SDL_Keycode keycode, uint16_t modifiers,
                                KeyEntry* key) {
  bool alt = modifiers & KMOD_ALT;
  bool ctrl = modifiers & KMOD_CTRL;
  bool shift = modifiers & KMOD_SHIFT;
  if (scancode == SDL_SCANCODE_PAUSE || keycode == SDLK_PAUSE) return ctrl ? kCtrlBreak : kNoKey;

  // With Num Lock on the keypad types digits, unless Ctrl or Alt is held.
  bool keypadTypes = (modifiers & KMOD_NUM) && !ctrl && !alt && IsKeypadDigit(scancode);
  if (!keypadTypes) {
    for (const ExtendedKey& extended : kExtendedKeys) {
      if (extended.position != scancode) continue;
      uint8_t code = alt     ? extended.alt
                     : ctrl  ? extended.ctrl
                     : shift ? extended.shift
                             : extended.plain;
      if (code == 0) break;
      *key = KeyEntry{0, code};
      return kKey;
    }
  }
  if (IsKeypadDigit(scancode)) {
    if (!keypadTypes) return kNoKey;
    *key = KeyEntry{0, KeypadScanCode(scancode)};
    return kCharacterFollows;
  }

  for (const ControlKey& control : kControlKeys) {
    if (control.position != scancode) continue;
    uint8_t character = ctrl ? control.ctrl : control.plain;
    if (alt || character == 0) return kNoKey;
    *key = KeyEntry{character, control.scanCode};
    return kKey;
  }

  uint8_t scanCode = TypingScanCode(scancode);
  if (scanCode == 0) return kNoKey;
  if (ctrl) {
    if (alt) return kNoKey;
    uint8_t character = CtrlLetter(scancode, keycode);
    for (const CtrlPunctuation& punctuation : kCtrlPunctuation)
      if (punctuation.symbol == keycode) character = punctuation.character;
    if (character == 0) return kNoKey;
    *key = KeyEntry{character, scanCode};
    return kKey;
  }
  if (modifiers & KMOD_LALT) return kNoKey;
  *key = KeyEntry{0, scanCode};
  return kCharacterFollows;
}

size_t TranslateText(const char* utf8, uint16_t modifiers, uint8_t scanCode, KeyEntry* keys,
                     size_t capacity) {
  if (modifiers & (KMOD_LALT | KMOD_CTRL)) return 0;
  size_t count = 0;
  for (const char* p = utf8; *p && count < capacity;) {
    uint8_t character = Codepage437Byte(NextCodePoint(&p));
    if (character != 0) keys[count++] = KeyEntry{character, scanCode};
  }
  return count;
}
