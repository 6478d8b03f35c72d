// SPDX-License-Identifier: Zlib
#include "key_decoder.h"

#include <string.h>

#include "pc/codepage437.h"
#include "pc/keys.h"

namespace {

enum State : uint8_t {
  kGround,
  kEscape,        // after ESC
  kEscapeEscape,  // after ESC ESC: Esc twice, or a sequence with Meta
  kCsi,           // after ESC [
  kLinuxFunction, // after ESC [ [: the Linux console's F1-F5
  kSs3,           // after ESC O
  kString,        // inside OSC, DCS, APC, PM or SOS, until BEL or ST
  kStringEscape,  // ESC inside a string: ST if '\' follows
  kUtf8,
};

const uint8_t kEsc = 0x1B;

// Final bytes of CSI and SS3 sequences that name a key on their own.
struct FinalKey {
  uint8_t final;
  PcKey key;
};
const FinalKey kFinalKeys[] = {
    {'A', kKeyUp},  {'B', kKeyDown}, {'C', kKeyRight}, {'D', kKeyLeft}, {'H', kKeyHome},
    {'F', kKeyEnd}, {'P', kKeyF1},   {'Q', kKeyF2},    {'R', kKeyF3},   {'S', kKeyF4},
    // rxvt's shifted (CSI) and control (SS3) arrows.
    {'a', kKeyUp},  {'b', kKeyDown}, {'c', kKeyRight}, {'d', kKeyLeft},
};

// The number of the VT220 "CSI n ~" form, which rxvt also ends with '$',
// '^' or '@' for its modifiers.
struct NumberedKey {
  uint8_t number;
  PcKey key;
};
const NumberedKey kNumberedKeys[] = {
    {1, kKeyHome},  {2, kKeyInsert},  {3, kKeyDelete}, {4, kKeyEnd},   {5, kKeyPageUp},
    {6, kKeyPageDown}, {7, kKeyHome}, {8, kKeyEnd},  {11, kKeyF1},   {12, kKeyF2},
    {13, kKeyF3},   {14, kKeyF4},     {15, kKeyF5},    {17, kKeyF6},   {18, kKeyF7},
    {19, kKeyF8},   {20, kKeyF9},     {21, kKeyF10},   {23, kKeyF11},  {24, kKeyF12},
};

// Ctrl-@ (NUL) is an extended key on the PC; an entry {0, 0} would read as
// the mark Ctrl-Break leaves.
const KeyEntry kCtrlAt = {0, 0x03};

struct Decoding {
  KeyDecoder* decoder;
  KeySink sink;
  void* context;
};

// typed: the code point of a printable character, as it was typed; 0 for
// any other key.
void Emit(const Decoding& d, KeyEntry key, uint32_t typed = 0) { d.sink(key, typed, d.context); }

void StartSequence(KeyDecoder* decoder, State state, uint8_t introducer) {
  decoder->state = state;
  decoder->introducer = introducer;
  decoder->collected = 0;
  decoder->firstNumber = 0;
  decoder->numberSeen = false;
  decoder->moreParameters = false;
  decoder->secondNumber = 0;
  decoder->secondParameterEnded = false;
  decoder->privateMarker = false;
  decoder->intermediate = false;
}

void EmitFinal(const Decoding& d, uint8_t final) {
  for (const FinalKey& f : kFinalKeys)
    if (f.final == final) Emit(d, PcKeyEntry(f.key));
}

void FinishCsi(const Decoding& d, uint8_t final) {
  KeyDecoder* decoder = d.decoder;
  decoder->state = kGround;
  if (decoder->privateMarker || decoder->intermediate) return;
  switch (final) {
    case '~': case '$': case '^': case '@':
      for (const NumberedKey& k : kNumberedKeys)
        if (k.number == decoder->firstNumber && decoder->numberSeen) Emit(d, PcKeyEntry(k.key));
      return;
    // A cursor position report has the same final as F3 (xterm sends
    // modified F1-F4 as CSI 1 ; m P..S, m from 2): only a first parameter
    // of 1 with a modifier is a key, so a report of row 1, column 1 is not.
    case 'P': case 'Q': case 'R': case 'S':
      if (!decoder->moreParameters ? decoder->firstNumber <= 1
                                   : decoder->firstNumber == 1 && decoder->secondNumber >= 2)
        EmitFinal(d, final);
      return;
    // rxvt's shifted arrows have no parameters; with them, the final is a
    // reply's (device attributes without their '?').
    case 'a': case 'b': case 'c': case 'd':
      if (!decoder->numberSeen && !decoder->moreParameters) EmitFinal(d, final);
      return;
    case 'Z':  // Shift-Tab
      Emit(d, PcKeyEntry(kKeyTab));
      return;
    default:
      EmitFinal(d, final);
  }
}

void Feed(const Decoding& d, uint8_t b);

void FeedGround(const Decoding& d, uint8_t b) {
  KeyDecoder* decoder = d.decoder;
  if (b == kEsc) {
    decoder->state = kEscape;
  } else if (b == 0) {
    Emit(d, kCtrlAt);
  } else if (b == 0x7F || b == 0x08) {
    Emit(d, PcKeyEntry(kKeyBackspace));
  } else if (b == '\r') {
    Emit(d, PcKeyEntry(kKeyEnter));
  } else if (b == '\t') {
    Emit(d, PcKeyEntry(kKeyTab));
  } else if (b == ' ') {
    Emit(d, PcKeyEntry(kKeySpace), b);
  } else if (b < 0x20) {
    Emit(d, KeyEntry{b, 0});
  } else if (b < 0x80) {
    Emit(d, KeyEntry{b, 0}, b);
  } else if (b >= 0xC2 && b <= 0xF4) {
    decoder->state = kUtf8;
    decoder->utf8Left = b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    decoder->codePoint = b & (b < 0xE0 ? 0x1F : b < 0xF0 ? 0x0F : 0x07);
  }
  // Anything else is no valid start of a UTF-8 character and is dropped.
}

void FeedEscape(const Decoding& d, uint8_t b) {
  switch (b) {
    case '[': StartSequence(d.decoder, kCsi, b); return;
    case 'O': StartSequence(d.decoder, kSs3, b); return;
    case ']': case 'P': case '_': case '^': case 'X': StartSequence(d.decoder, kString, b); return;
    case kEsc: d.decoder->state = kEscapeEscape; return;
    default:
      // Esc typed just before another key: both count.
      Emit(d, PcKeyEntry(kKeyEsc));
      d.decoder->state = kGround;
      Feed(d, b);
  }
}

void FeedCsi(const Decoding& d, uint8_t b) {
  KeyDecoder* decoder = d.decoder;
  if (b == '[' && decoder->collected == 0) {
    decoder->state = kLinuxFunction;
    return;
  }
  if (decoder->collected < 255) ++decoder->collected;
  if (b >= '0' && b <= '9') {
    uint16_t& number = decoder->moreParameters ? decoder->secondNumber : decoder->firstNumber;
    if (!decoder->secondParameterEnded && number < 1000) number = static_cast<uint16_t>(number * 10 + (b - '0'));
    decoder->numberSeen |= !decoder->moreParameters;
  } else if (b == ';' || b == ':') {
    decoder->secondParameterEnded |= decoder->moreParameters;
    decoder->moreParameters = true;
  } else if (b >= '<' && b <= '?') {
    decoder->privateMarker = true;
  } else if (b == '$' && decoder->numberSeen && !decoder->moreParameters && !decoder->privateMarker &&
             !decoder->intermediate) {
    // rxvt's Shift form of "CSI n ~"; with more parameters '$' is an
    // intermediate, as in a mode report.
    FinishCsi(d, b);
  } else if (b >= 0x20 && b <= 0x2F) {
    decoder->intermediate = true;
  } else if (b >= 0x40 && b <= 0x7E) {
    FinishCsi(d, b);
  } else {
    // A control character or a byte above 7Fh breaks the sequence off.
    decoder->state = kGround;
    Feed(d, b);
  }
}

void FeedLinuxFunction(const Decoding& d, uint8_t b) {
  d.decoder->state = kGround;
  static const PcKey kKeys[] = {kKeyF1, kKeyF2, kKeyF3, kKeyF4, kKeyF5};
  if (b >= 'A' && b <= 'E') {
    Emit(d, PcKeyEntry(kKeys[b - 'A']));
  } else if (b < 0x20 || b >= 0x80) {
    Feed(d, b);
  }
}

void FeedSs3(const Decoding& d, uint8_t b) {
  KeyDecoder* decoder = d.decoder;
  if (decoder->collected < 255) ++decoder->collected;
  // Old xterms put the modifier between SS3 and the final.
  if ((b >= '0' && b <= '9') || b == ';') return;
  decoder->state = kGround;
  if (b >= 0x40 && b <= 0x7E)
    EmitFinal(d, b);
  else
    Feed(d, b);
}

void FeedUtf8(const Decoding& d, uint8_t b) {
  KeyDecoder* decoder = d.decoder;
  if ((b & 0xC0) != 0x80) {
    decoder->state = kGround;
    Feed(d, b);
    return;
  }
  decoder->codePoint = decoder->codePoint << 6 | (b & 0x3F);
  if (--decoder->utf8Left > 0) return;
  decoder->state = kGround;
  uint8_t character = Codepage437Byte(decoder->codePoint);
  // U+0080-U+009F are control characters, not typed text.
  Emit(d, KeyEntry{character ? character : static_cast<uint8_t>('?'), 0},
       decoder->codePoint >= 0xA0 ? decoder->codePoint : 0);
}

void Feed(const Decoding& d, uint8_t b) {
  KeyDecoder* decoder = d.decoder;
  // ESC inside a sequence breaks it off and starts the next one.
  if (b == kEsc && (decoder->state == kCsi || decoder->state == kLinuxFunction || decoder->state == kSs3)) {
    decoder->state = kEscape;
    return;
  }
  switch (decoder->state) {
    case kGround: FeedGround(d, b); return;
    case kEscape: FeedEscape(d, b); return;
    case kEscapeEscape:
      // Before a sequence the first ESC is Meta, and modifiers do not
      // count; before anything else it was an Esc of its own.
      if (b != '[' && b != 'O') Emit(d, PcKeyEntry(kKeyEsc));
      decoder->state = kEscape;
      Feed(d, b);
      return;
    case kCsi: FeedCsi(d, b); return;
    case kLinuxFunction: FeedLinuxFunction(d, b); return;
    case kSs3: FeedSs3(d, b); return;
    case kString:
      if (b == 0x07) {
        decoder->state = kGround;
      } else if (b == kEsc) {
        decoder->state = kStringEscape;
      } else if (decoder->collected < 255) {
        ++decoder->collected;
      }
      return;
    case kStringEscape:
      if (b == '\\') {
        decoder->state = kGround;
        return;
      }
      decoder->state = kEscape;
      Feed(d, b);
      return;
    case kUtf8: FeedUtf8(d, b); return;
  }
}

}  // namespace

KeyDecoder NewKeyDecoder() {
  KeyDecoder decoder;
  memset(&decoder, 0, sizeof decoder);
  decoder.state = kGround;
  return decoder;
}

void DecodeKeys(KeyDecoder* decoder, const uint8_t* bytes, size_t count, KeySink sink, void* context) {
  Decoding d = {decoder, sink, context};
  for (size_t i = 0; i < count; ++i) Feed(d, bytes[i]);
}

bool DecoderIsWaiting(const KeyDecoder* decoder) { return decoder->state != kGround; }

void ExpireKeys(KeyDecoder* decoder, KeySink sink, void* context) {
  Decoding d = {decoder, sink, context};
  switch (decoder->state) {
    case kEscapeEscape:
      Emit(d, PcKeyEntry(kKeyEsc));
      Emit(d, PcKeyEntry(kKeyEsc));
      break;
    case kEscape:
      Emit(d, PcKeyEntry(kKeyEsc));
      break;
    case kCsi:
    case kSs3:
    case kString:
      if (decoder->collected == 0) {
        Emit(d, PcKeyEntry(kKeyEsc));
        Emit(d, KeyEntry{decoder->introducer, 0}, decoder->introducer);
      }
      break;
    default:
      break;
  }
  decoder->state = kGround;
}

size_t HandedBackBytes(uint32_t typed, uint8_t* bytes) { return typed ? PutUtf8(typed, bytes) : 0; }
