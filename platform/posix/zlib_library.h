// SPDX-License-Identifier: Zlib
#pragma once

// zlib, reached at run time through a table of the functions the kitty
// pictures use: only a run that draws them maps it. zlib's header gives the
// types; nothing links against zlib.

#include <stddef.h>

#include "encoders/zlib_functions.h"

// Maps zlib's run-time library (libz.so.1, found as the dynamic loader finds
// any) and fills the table. False when it is missing or lacks a function:
// then error holds the loader's reason, cut to size bytes, and the table is
// unusable.
bool LoadZlib(ZlibFunctions* zlib, char* error, size_t size);
