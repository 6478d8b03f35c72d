// SPDX-License-Identifier: Zlib
#pragma once

// The environment as the platform layer reads it.

// The value of the variable name, or null where it is unset or empty: an
// empty value ("TEXTFX_HEAP= textfx") counts as unset, for every setting.
const char* Setting(const char* name);
