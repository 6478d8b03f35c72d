// SPDX-License-Identifier: Zlib
#pragma once

// Keys by the names TEXTFX_KEYS spells them: one printable character ("a",
// "#", or in UTF-8 one the PC's codepage 437 has, "é" "ñ" "£"), "Space", "Enter", "Esc", "Tab", "Backspace", "C-a" ... "C-z", the
// extended keys "Up" "Down" "Left" "Right" "Home" "End" "PgUp" "PgDn" "Ins"
// "Del" "F1" ... "F12", and "Break" for Ctrl-Break.

#include <stddef.h>

#include "keys.h"

// Parses the length bytes at name. Returns false for an unknown name;
// isBreak is set for "Break", where key is left alone.
bool ParseKeyName(const char* name, size_t length, KeyEntry* key, bool* isBreak);
