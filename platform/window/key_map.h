#pragma once

// What SDL's key events mean as PC keys, the way the BIOS keyboard service
// reports them: a character and the key's scan code, or 0 and the scan code
// of an extended key. Keys are found by position (SDL scancode), so the
// extended keys and the scan codes are those of the same place on a PC
// keyboard; characters come from the layout, through SDL's text input.

#include <SDL_keycode.h>
#include <SDL_scancode.h>
#include <stddef.h>
#include <stdint.h>

#include "machine/machine.h"

enum KeyDownMeaning {
  kNoKey,             // nothing reaches the PC: a modifier, Pause, left Alt + a typing key ...
  kKey,               // *key is the whole key
  kCharacterFollows,  // the text input that follows gives the character; *key holds the scan code
  kCtrlBreak,         // Ctrl+Pause
};

// One key-down (auto-repeated ones included, as the PC repeats keys), with
// the modifier state SDL gives it (SDL_Keymod bits).
KeyDownMeaning TranslateKeyDown(SDL_Scancode scancode, SDL_Keycode keycode, uint16_t modifiers,
                                KeyEntry* key);

// One text input event (UTF-8). modifiers and scanCode are those of the
// key-down it came from. Each character that codepage 437 has becomes one
// entry with that scan code; others are dropped. Text typed with the left
// Alt or a Ctrl key held gives nothing: on the PC those are no characters.
// Returns the number of entries written, at most capacity.
size_t TranslateText(const char* utf8, uint16_t modifiers, uint8_t scanCode, KeyEntry* keys,
                     size_t capacity);
