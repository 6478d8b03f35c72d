// SPDX-License-Identifier: Zlib
#pragma once

// What -f list and -s list show on standard output.

// The built-in fonts, then each console font that loads, with its cell's size.
void ListFonts();

// Each style's name, then (on a terminal) a line of it in its style.
void ListStyles();
