// SPDX-License-Identifier: Zlib
#pragma once

// The parsers behind ParseFont, one per format. Each is given the whole file,
// already told to be its format by its signature (or, for the headerless
// tables, by its size), and returns a font or null with *error set to a
// TFX_ERROR_ code. None reads outside bytes[0..size).

#include <stddef.h>
#include <stdint.h>

#include "font_data.h"

tfx_font* ParsePsf1(const uint8_t* bytes, size_t size, int* error);
tfx_font* ParsePsf2(const uint8_t* bytes, size_t size, int* error);
tfx_font* ParseBdf(const uint8_t* bytes, size_t size, int* error);
tfx_font* ParsePcf(const uint8_t* bytes, size_t size, int* error);
// 256 glyphs 8 pixels wide, each (size - skip) / 256 rows of one byte, from
// bytes[skip]; codepage 437.
tfx_font* ParseByteTable(const uint8_t* bytes, size_t size, size_t skip, int* error);

// Whether the bytes start with the signature of a format ParseFont reads
// (PSF1, PSF2, PCF, BDF); the headerless tables have none.
bool HasOwnSignature(const uint8_t* bytes, size_t size);
