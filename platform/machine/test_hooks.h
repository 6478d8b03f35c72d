// SPDX-License-Identifier: Zlib
#pragma once

// What only tests reach: putting a table in force by hand, and the heap's
// bookkeeping (heap.h).

#include <stdint.h>

#include "backend.h"
#include "heap.h"

// Puts table in force without selection or Open, with the machine reset to
// text mode; for tests that record or replace entries. Returns the table that
// was in force (null before any).
const PlatformTable* InstallPlatform(const PlatformTable* table);

// The check StartPlatform makes of every table: no entry, host entries
// included, is null.
bool PlatformTableIsComplete(const PlatformTable& table);
