#include "font_data.h"

#include "textfx/textfx.h"

tfx_font* ParseFont(const uint8_t*, size_t, int* error) {
  if (error) *error = TFX_ERROR_FORMAT;
  return nullptr;
}
