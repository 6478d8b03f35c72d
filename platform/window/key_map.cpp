// SPDX-License-Identifier: Zlib
#include "key_map.h"

#include <SDL_keyboard.h>

namespace {

uint8_t PcModifiers(uint16_t modifiers) {
  uint8_t pc = 0;
  if (modifiers & KMOD_SHIFT) pc |= kShiftHeld;
  if (modifiers & KMOD_CTRL) pc |= kCtrlHeld;
  if (modifiers & KMOD_LALT) pc |= kLeftAltHeld;
  if (modifiers & KMOD_RALT) pc |= kRightAltHeld;
  if (modifiers & KMOD_NUM) pc |= kNumLockOn;
  return pc;
}

}  // namespace

KeyDownMeaning TranslateKeyDown(SDL_Scancode scancode, SDL_Keycode keycode, uint16_t modifiers,
                                KeyEntry* key) {
  // A layout may move Pause to another key; its symbol says so.
  PcKey pcKey = keycode == SDLK_PAUSE ? kKeyPause : KeyAtUsbUsage(static_cast<uint32_t>(scancode));
  // Symbols of keys without a character carry SDL's scancode mask; they
  // are none of the layout's characters.
  uint32_t symbol = keycode & SDLK_SCANCODE_MASK ? 0 : static_cast<uint32_t>(keycode);
  return TranslatePcKeyDown(pcKey, symbol, PcModifiers(modifiers), key);
}

size_t TranslateText(const char* utf8, uint16_t modifiers, uint8_t scanCode, KeyEntry* keys,
                     size_t capacity) {
  return TranslatePcText(utf8, PcModifiers(modifiers), scanCode, keys, capacity);
}
