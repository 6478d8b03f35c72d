// SPDX-License-Identifier: Zlib
#pragma once

// Where bytes go: count bytes at a time, in the order they are made, to a
// sink that owns them from then on (a write to a file, a copy, a parse).

#include <stddef.h>
#include <stdint.h>

typedef void (*ByteSink)(const uint8_t* bytes, size_t count, void* context);
