// SPDX-License-Identifier: Zlib
#pragma once

// The fonts -f names, and -f list. A name is, in this order: a built-in
// font (vga, broadway); a file; a console font's name (as in
// /usr/share/consolefonts, without its .psf.gz); an X font's name (its
// folder and file under /usr/share/fonts/X11, "75dpi/helvR12-ISO8859-1");
// else a fontconfig pattern ("DejaVu Sans", "Terminus:pixelsize=24",
// "monospace"), where the build has fontconfig. -f list gives every such
// font it finds, one a line, NAME <tab> FORMAT <tab> SIZE <tab> PATH, and
// for one it cannot read a fifth field saying why.

#include <stddef.h>

#include "textfx/textfx.h"

// The font name names, at pixels to the em (0: a pattern's pixelsize, else
// the font's own or 16) for the fonts FreeType reads. Ends the run
// (BadFile) where nothing by that name is found or it cannot be read.
tfx_font* LoadNamedFont(const char* name, int pixels);

// -f list on standard output.
void ListEveryFont();

// Says once on standard error which characters of the text the font has no
// glyph for, where there are any.
void SayMissingCharacters(const tfx_font* font, const char* text, size_t length);
