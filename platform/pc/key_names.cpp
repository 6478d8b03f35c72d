// SPDX-License-Identifier: Zlib
#include "key_names.h"

#include <string.h>

#include "codepage437.h"

namespace {

// The code point of length bytes that are exactly one UTF-8 character of
// two to four bytes; 0 for anything else (overlong forms and surrogates
// included).
uint32_t OneUtf8Character(const char* name, size_t length) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(name);
  size_t expected;
  uint32_t codePoint, least;
  if ((p[0] & 0xE0) == 0xC0) {
    expected = 2, codePoint = p[0] & 0x1Fu, least = 0x80;
  } else if ((p[0] & 0xF0) == 0xE0) {
    expected = 3, codePoint = p[0] & 0x0Fu, least = 0x800;
  } else if ((p[0] & 0xF8) == 0xF0) {
    expected = 4, codePoint = p[0] & 0x07u, least = 0x10000;
  } else {
    return 0;
  }
  if (length != expected) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    codePoint = codePoint << 6 | (p[i] & 0x3Fu);
  }
  if (codePoint < least || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
    return 0;
  return codePoint;
}

}  // namespace

bool ParseKeyName(const char* name, size_t length, KeyEntry* key, bool* isBreak) {
  *isBreak = false;
  if (length == 1 && name[0] > ' ' && name[0] < 0x7F) {
    *key = KeyEntry{static_cast<uint8_t>(name[0]), 0};
    return true;
  }
  // A letter beyond ASCII is typed as its codepage 437 character, as the
  // terminal and the window take it; one the code page lacks is unknown.
  if (length >= 2 && length <= 4) {
    if (uint8_t character = Codepage437Byte(OneUtf8Character(name, length))) {
      *key = KeyEntry{character, 0};
      return true;
    }
  }
  if (length == 3 && name[0] == 'C' && name[1] == '-' && name[2] >= 'a' && name[2] <= 'z') {
    *key = KeyEntry{static_cast<uint8_t>(name[2] - 'a' + 1), 0};
    return true;
  }
  if (length == 5 && strncmp(name, "Break", 5) == 0) {
    *isBreak = true;
    return true;
  }
  for (const PcKeyFacts& facts : kPcKeys) {
    if (facts.name && strlen(facts.name) == length && strncmp(facts.name, name, length) == 0) {
      *key = PcKeyEntry(facts.key);
      return true;
    }
  }
  return false;
}
