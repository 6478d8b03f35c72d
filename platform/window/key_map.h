// SPDX-License-Identifier: Zlib
#pragma once

// SDL's key events as PC keys, by the rules of pc/keyboard.h: SDL's
// scancodes are USB usages, which give the key's position; its key symbol
// and text input are what the layout makes of it.

#include <SDL_keycode.h>
#include <SDL_scancode.h>
#include <stddef.h>
#include <stdint.h>

#include "pc/keyboard.h"

// One key-down (auto-repeated ones included), with the modifier state SDL
// gives it (SDL_Keymod bits). A modifier or a key the PC lacks is kNoKey.
KeyDownMeaning TranslateKeyDown(SDL_Scancode scancode, SDL_Keycode keycode, uint16_t modifiers,
                                KeyEntry* key);

// One text input event (UTF-8). modifiers and scanCode are those of the
// key-down it came from; as TranslatePcText.
size_t TranslateText(const char* utf8, uint16_t modifiers, uint8_t scanCode, KeyEntry* keys,
                     size_t capacity);
