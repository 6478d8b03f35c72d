// SPDX-License-Identifier: Zlib
#pragma once

// Turns the bytes a terminal sends for key presses into PC keyboard entries.
//
// Cursor and editing keys and F1-F12 arrive as escape sequences (CSI, SS3
// and "~" forms, with the Linux console's and rxvt's variants); each becomes
// one extended key, character 0 and the PC scan code, whatever modifiers it
// carries. Enter (CR) gives 13, Backspace (7Fh) gives 8, Ctrl-C gives 3, a
// UTF-8 character gives its codepage 437 code ('?' where it has none).
// Sequences the table does not know, terminal replies and control strings
// (OSC, DCS, APC ...) are dropped whole.
//
// Input may be split anywhere between reads. A lone Esc is told from the
// start of a sequence by time: the owner calls ExpireKeys once no byte has
// come for kEscapeTimeoutMs while DecoderIsWaiting.

#include <stddef.h>

#include "machine/machine.h"

const int kEscapeTimeoutMs = 50;

struct KeyDecoder {
  uint8_t state;          // where in a sequence the last byte left off
  uint8_t introducer;     // the byte after ESC that opened the sequence
  uint8_t collected;      // bytes taken into the sequence after its introducer
  uint16_t firstNumber;   // first numeric parameter, 0 when none
  bool numberSeen;        // a digit of the first parameter came
  bool moreParameters;    // a ';' or ':' came
  uint16_t secondNumber;  // second numeric parameter (the modifier), 0 when none
  bool secondParameterEnded;  // a third parameter began
  bool privateMarker;     // '<', '=', '>' or '?' came first: a reply
  bool intermediate;      // an intermediate byte came: not a key
  uint8_t utf8Left;       // continuation bytes still expected
  uint32_t codePoint;
};

// Where a decoder starts, and where it returns after every key.
KeyDecoder NewKeyDecoder();

// Called with each key decoded; context is passed through unchanged. typed
// is the Unicode code point of a printable character (space included) as it
// was typed, whether or not codepage 437 has it; 0 for every other key:
// Esc, Enter, Tab, Backspace, control characters and extended keys.
typedef void (*KeySink)(KeyEntry key, uint32_t typed, void* context);

// Feeds count bytes; every key they complete goes to sink, in order.
void DecodeKeys(KeyDecoder* decoder, const uint8_t* bytes, size_t count, KeySink sink, void* context);

// True while the bytes fed so far end inside a sequence or a character.
bool DecoderIsWaiting(const KeyDecoder* decoder);

// Settles what is held after the timeout: a lone Esc becomes the Esc key,
// ESC followed only by a byte that opens a sequence ('[', 'O', ']' ...) the
// two keys typed; anything longer is dropped.
void ExpireKeys(KeyDecoder* decoder, KeySink sink, void* context);

// What goes back to the shell for a key left unread at the end: the bytes
// of a printable character as typed (UTF-8), nothing for any other key, so
// that the shell's next command is never changed by a key it did not see
// typed. bytes holds 4; returns the count.
size_t HandedBackBytes(uint32_t typed, uint8_t* bytes);
