#include "dom_keys.h"

#include <string.h>

#include "window/key_map.h"

namespace {

// KeyboardEvent.code for the keys whose names follow no pattern, against
// the USB usage that SDL's scancodes are.
struct NamedPosition {
  const char* code;
  SDL_Scancode position;
};
const NamedPosition kNamedPositions[] = {
    {"Escape", SDL_SCANCODE_ESCAPE},       {"Enter", SDL_SCANCODE_RETURN},
    {"Tab", SDL_SCANCODE_TAB},             {"Backspace", SDL_SCANCODE_BACKSPACE},
    {"Space", SDL_SCANCODE_SPACE},         {"Minus", SDL_SCANCODE_MINUS},
    {"Equal", SDL_SCANCODE_EQUALS},        {"BracketLeft", SDL_SCANCODE_LEFTBRACKET},
    {"BracketRight", SDL_SCANCODE_RIGHTBRACKET}, {"Backslash", SDL_SCANCODE_BACKSLASH},
    {"IntlBackslash", SDL_SCANCODE_NONUSBACKSLASH}, {"Semicolon", SDL_SCANCODE_SEMICOLON},
    {"Quote", SDL_SCANCODE_APOSTROPHE},    {"Backquote", SDL_SCANCODE_GRAVE},
    {"Comma", SDL_SCANCODE_COMMA},         {"Period", SDL_SCANCODE_PERIOD},
    {"Slash", SDL_SCANCODE_SLASH},         {"ArrowUp", SDL_SCANCODE_UP},
    {"ArrowDown", SDL_SCANCODE_DOWN},      {"ArrowLeft", SDL_SCANCODE_LEFT},
    {"ArrowRight", SDL_SCANCODE_RIGHT},    {"Home", SDL_SCANCODE_HOME},
    {"End", SDL_SCANCODE_END},             {"PageUp", SDL_SCANCODE_PAGEUP},
    {"PageDown", SDL_SCANCODE_PAGEDOWN},   {"Insert", SDL_SCANCODE_INSERT},
    {"Delete", SDL_SCANCODE_DELETE},       {"Pause", SDL_SCANCODE_PAUSE},
    {"NumpadDivide", SDL_SCANCODE_KP_DIVIDE}, {"NumpadMultiply", SDL_SCANCODE_KP_MULTIPLY},
    {"NumpadSubtract", SDL_SCANCODE_KP_MINUS}, {"NumpadAdd", SDL_SCANCODE_KP_PLUS},
    {"NumpadEnter", SDL_SCANCODE_KP_ENTER}, {"NumpadDecimal", SDL_SCANCODE_KP_PERIOD},
};

// code is prefix and then one character from first to last; returns its
// distance from first, or -1.
int Suffix(const char* code, const char* prefix, char first, char last) {
  size_t length = strlen(prefix);
  if (strncmp(code, prefix, length) != 0) return -1;
  char c = code[length];
  if (c < first || c > last || code[length + 1] != '\0') return -1;
  return c - first;
}

SDL_Scancode Position(const char* code) {
  int n;
  if ((n = Suffix(code, "Key", 'A', 'Z')) >= 0) return static_cast<SDL_Scancode>(SDL_SCANCODE_A + n);
  // USB puts 0 after 9, on the keyboard's row and on the keypad alike.
  if ((n = Suffix(code, "Digit", '0', '9')) >= 0)
    return n == 0 ? SDL_SCANCODE_0 : static_cast<SDL_Scancode>(SDL_SCANCODE_1 + n - 1);
  if ((n = Suffix(code, "Numpad", '0', '9')) >= 0)
    return n == 0 ? SDL_SCANCODE_KP_0 : static_cast<SDL_Scancode>(SDL_SCANCODE_KP_1 + n - 1);
  if ((n = Suffix(code, "F", '1', '9')) >= 0) return static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + n);
  if (strcmp(code, "F10") == 0) return SDL_SCANCODE_F10;
  if (strcmp(code, "F11") == 0) return SDL_SCANCODE_F11;
  if (strcmp(code, "F12") == 0) return SDL_SCANCODE_F12;
  for (const NamedPosition& named : kNamedPositions)
    if (strcmp(code, named.code) == 0) return named.position;
  return SDL_SCANCODE_UNKNOWN;
}

// SDL's key symbol for what the layout puts on the key: a printable ASCII
// character is its own symbol, letters in lower case.
SDL_Keycode Symbol(const char* key) {
  if (strcmp(key, "Pause") == 0) return SDLK_PAUSE;
  unsigned char c = static_cast<unsigned char>(key[0]);
  if (c < 0x20 || c >= 0x7F || key[1] != '\0') return SDLK_UNKNOWN;
  return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

uint16_t SdlModifiers(uint8_t modifiers) {
  uint16_t sdl = 0;
  if (modifiers & kDomShift) sdl |= KMOD_LSHIFT;
  if (modifiers & kDomCtrl) sdl |= KMOD_LCTRL;
  if (modifiers & kDomAlt) sdl |= KMOD_LALT;
  if (modifiers & kDomAltGraph) sdl |= KMOD_RALT;
  if (modifiers & kDomNumLock) sdl |= KMOD_NUM;
  return sdl;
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
  uint16_t sdlModifiers = SdlModifiers(modifiers);
  KeyEntry entry;
  switch (TranslateKeyDown(Position(code), Symbol(key), sdlModifiers, &entry)) {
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
  return TranslateText(key, sdlModifiers, entry.scanCode, keys, capacity);
}
