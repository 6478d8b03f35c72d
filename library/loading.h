// SPDX-License-Identifier: Zlib
#pragma once

// What both load calls do to a font file's bytes before they are parsed.

#include <stddef.h>
#include <stdint.h>

// Where *data holds gzip data, unpacks it (to at most kMaxFontBytes) into
// a malloc'd block left in *unpacked for the caller to free, and points
// *data and *size at it; other bytes are left as they are, *unpacked null.
// False with *error set (TFX_ERROR_NO_GZIP, TFX_ERROR_GZIP,
// TFX_ERROR_TOO_LARGE, TFX_ERROR_MEMORY, TFX_ERROR_FORMAT for gzip of nothing).
bool UnpackFontBytes(const uint8_t** data, size_t* size, uint8_t** unpacked, int* error);
