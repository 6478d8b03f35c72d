// SPDX-License-Identifier: Zlib
#pragma once

// textfx-render's usage line and its --help text.

extern const char kUsage[];
extern const char kHelp[];
