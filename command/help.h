// SPDX-License-Identifier: Zlib
#pragma once

// textfx-render's usage line and its --help text, whose list of styles is
// styles.h's.

#include <stdio.h>

extern const char kUsage[];

// The style used where none is given.
extern const char kDefaultStyle[];

// The usage line, then what the command does and every option.
void PutHelp(FILE* out);
