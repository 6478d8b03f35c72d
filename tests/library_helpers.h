// SPDX-License-Identifier: Zlib
#pragma once

// What the tests of the C library share: every way the library draws
// glyphs, and a font that frees itself.

#include <memory>

#include "glyph_walk.h"
#include "textfx/textfx.h"

// The seven tfx_styles, one for each way the walk draws a glyph.
#define TEXTFX_TFX_STYLE(name, glyph) TFX_##name,
inline constexpr tfx_style kStyles[] = {TEXTFX_GLYPH_STYLES(TEXTFX_TFX_STYLE)};
#undef TEXTFX_TFX_STYLE

struct FontDeleter {
  void operator()(tfx_font* font) const { tfx_font_free(font); }
};
typedef std::unique_ptr<tfx_font, FontDeleter> FontPtr;
