// SPDX-License-Identifier: Zlib
#pragma once

// Where an installed program finds the data files the current folder lacks.

#include <stddef.h>

// Writes into path (size bytes) the installed data file for name, a bare
// file name such as "tex.scr": prefix/share/textfx/name, where the running
// program is prefix/bin/textfx and prefix/share/textfx is a folder. Found
// from the program's own location (/proc/self/exe), so an install moved to
// another prefix still finds its data. False for a program that does not
// sit in such a bin/ (the one in a build folder reads the current folder
// only), for a name with a folder in it, or where the path does not fit.
bool InstalledDataFile(const char* name, char* path, size_t size);
