// SPDX-License-Identifier: Zlib
#pragma once

// The PC keyboard, one table indexed by key position (PcKey): each key's
// name for TEXTFX_KEYS, its place as the browser (KeyboardEvent.code) and
// USB (the HID usage, which SDL's scancodes are) name it, its scan code, and
// what the BIOS keyboard service reports for it alone and with Shift, Ctrl
// or Alt. Every backend that reads keys finds them here: the window by USB
// usage, the page by code, the terminal's decoder by position, TEXTFX_KEYS
// by name. keyboard.h holds the BIOS's rules over this table.

#include <stdint.h>

// One entry of the BIOS keyboard queue.
struct KeyEntry {
  uint8_t character;  // 0 for an extended key
  uint8_t scanCode;   // PC scan code; 0 for the entry Ctrl-Break leaves
};

// The keys of the 101/102-key keyboard that reach a program (no modifiers,
// no lock keys), by where they sit: the typing block, the function keys,
// the cursor block, the keypad.
enum PcKey : uint8_t {
  kNoPcKey,
  kKeyEsc, kKey1, kKey2, kKey3, kKey4, kKey5, kKey6, kKey7, kKey8, kKey9, kKey0, kKeyMinus,
  kKeyEquals, kKeyBackspace, kKeyTab,
  kKeyA, kKeyB, kKeyC, kKeyD, kKeyE, kKeyF, kKeyG, kKeyH, kKeyI, kKeyJ, kKeyK, kKeyL, kKeyM,
  kKeyN, kKeyO, kKeyP, kKeyQ, kKeyR, kKeyS, kKeyT, kKeyU, kKeyV, kKeyW, kKeyX, kKeyY, kKeyZ,
  kKeyLeftBracket, kKeyRightBracket, kKeyEnter, kKeySemicolon, kKeyApostrophe, kKeyGrave,
  kKeyBackslash, kKeyNonUsHash, kKeyComma, kKeyPeriod, kKeySlash, kKeyNonUsBackslash, kKeySpace,
  kKeyF1, kKeyF2, kKeyF3, kKeyF4, kKeyF5, kKeyF6, kKeyF7, kKeyF8, kKeyF9, kKeyF10, kKeyF11,
  kKeyF12,
  kKeyPause, kKeyInsert, kKeyHome, kKeyPageUp, kKeyDelete, kKeyEnd, kKeyPageDown, kKeyRight,
  kKeyLeft, kKeyDown, kKeyUp,
  kKeyPadDivide, kKeyPadMultiply, kKeyPadMinus, kKeyPadPlus, kKeyPadEnter, kKeyPad1, kKeyPad2,
  kKeyPad3, kKeyPad4, kKeyPad5, kKeyPad6, kKeyPad7, kKeyPad8, kKeyPad9, kKeyPad0, kKeyPadPeriod,
  kPcKeyCount
};

enum PcKeyKind : uint8_t {
  kTypingKey,    // the layout gives its character; with Ctrl, a control character
  kControlKey,   // gives a control character of its own: Esc, Backspace, Tab, Enter
  kExtendedKey,  // character 0 and the scan codes of extended[]
  kKeypadKey,    // a digit or point of the keypad: typing with Num Lock on, else extended
  kPauseKey,     // no key for the program; with Ctrl, Ctrl-Break
};

struct PcKeyFacts {
  PcKey key;
  const char* name;     // as TEXTFX_KEYS spells it; null where the key goes by its character
  const char* domCode;  // KeyboardEvent.code; null where the browser has none of its own
  uint8_t usbUsage;     // HID keyboard page usage, 0 for none
  uint8_t scanCode;     // the key's make code (set 1), which comes with its character
  PcKeyKind kind;
  uint8_t character;      // what the key types alone where the layout has no say, else 0
  uint8_t ctrlCharacter;  // what a control key types with Ctrl; 0: nothing
  // Extended keys: the scan code the BIOS reports alone, with Shift, with
  // Ctrl, with Alt (it looks at Alt first, then Ctrl, then Shift); 0: no key
  // for that combination. Tab has one, with Shift.
  uint8_t extended[4];
};

// Indexed by PcKey; entry 0 (kNoPcKey) is all zero.
extern const PcKeyFacts kPcKeys[kPcKeyCount];

// The key alone as the queue holds it: a control key or Space as its
// character and scan code, an extended key as 0 and its scan code. For the
// keys with a name.
KeyEntry PcKeyEntry(PcKey key);

// The key at a USB usage or a KeyboardEvent.code; kNoPcKey for none.
PcKey KeyAtUsbUsage(uint32_t usage);
PcKey KeyWithDomCode(const char* code);
