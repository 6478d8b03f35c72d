// SPDX-License-Identifier: Zlib
#pragma once

// The data files of the page: what page.js fetched at start from the data
// folder, kept by the page and read from there. A file the server did not
// give is a file that is not there.

#include "machine/host.h"

// As platform.h's calls of the same names.
uint8_t WebOpenFile(const char* name, FileHandle* handle);
uint8_t WebFileLength(FileHandle handle, uint32_t* length);
uint8_t WebReadFile(FileHandle handle, FarBytes destination, uint16_t count, uint16_t* delivered);
uint8_t WebCloseFile(FileHandle handle);
