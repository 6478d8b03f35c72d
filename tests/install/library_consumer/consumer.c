// SPDX-License-Identifier: Zlib
/* A C99 program of a user of the installed library: it sizes a canvas with
 * tfx_measure, draws into it, and checks that the box is tight (every edge
 * of the canvas has a written pixel) and that a bad font is refused; then
 * draws the same text in RGBA, a gradient with an outline, as the header's
 * manual shows. */

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <textfx/textfx.h>

static int Fail(const char* what) {
  fprintf(stderr, "consumer: %s\n", what);
  return 1;
}

int main(void) {
  const char* text = "\xC2\xA1Hola!\nmundo"; /* "¡Hola!", a new line, "mundo" */
  const uint8_t background = 255;
  tfx_font* font = tfx_font_builtin("vga");
  tfx_box box;
  uint8_t* pixels;
  int x, y, error = 0;
  int top = 0, bottom = 0, left = 0, right = 0;

  if (!font) return Fail("no built-in font vga");
  if (tfx_font_width(font) != 8 || tfx_font_height(font) != 16) return Fail("vga is not 8x16");
  box = tfx_measure(font, TFX_SHADOWED, text, strlen(text));
  if (box.width <= 0 || box.height <= 0) return Fail("an empty box");
  pixels = (uint8_t*)malloc((size_t)box.width * (size_t)box.height);
  if (!pixels) return Fail("out of memory");
  memset(pixels, background, (size_t)box.width * (size_t)box.height);
  /* Colours 24 - row - column stay above 0 and below the background. */
  tfx_draw(pixels, box.width, box.height, box.width, -box.x, -box.y, font, TFX_SHADOWED, text,
           strlen(text), 24);
  for (y = 0; y < box.height; ++y) {
    for (x = 0; x < box.width; ++x) {
      const int written = pixels[y * box.width + x] != background;
      top |= written && y == 0;
      bottom |= written && y == box.height - 1;
      left |= written && x == 0;
      right |= written && x == box.width - 1;
      putchar(!written ? '.' : pixels[y * box.width + x] == 0 ? ':' : '#');
    }
    putchar('\n');
  }
  free(pixels);
  if (!(top && bottom && left && right)) return Fail("the box is not tight");

  {
    tfx_rgba stops[2];
    tfx_paint paint = {0};
    const int width = box.width + 2, height = box.height + 2;
    uint8_t* rgba = (uint8_t*)calloc((size_t)width * (size_t)height, 4);
    int gold = 0, navy = 0;
    if (!rgba) return Fail("out of memory");
    if (tfx_colour_list_parse("gold,orangered", 14, stops, 2, NULL, NULL) != 2) return Fail("no gradient stops");
    paint.fill = TFX_FILL_GRADIENT;
    paint.stops = stops;
    paint.stop_count = 2;
    if (!tfx_colour_parse("navy", 4, &paint.outline)) return Fail("no navy");
    paint.outline_width = 1;
    if (!tfx_draw_rgba(rgba, width, height, 4 * width, 1 - box.x, 1 - box.y, font, TFX_SHADOWED, text,
                       strlen(text), &paint)) {
      return Fail("tfx_draw_rgba refused the paint");
    }
    for (x = 0; x < width * height; ++x) {
      const uint8_t* p = rgba + 4 * x;
      gold |= p[0] == 255 && p[1] == 215 && p[2] == 0 && p[3] == 255;
      navy |= p[0] == 0 && p[1] == 0 && p[2] == 128 && p[3] == 255;
    }
    free(rgba);
    if (!gold || !navy) return Fail("no gold or no navy outline in the RGBA picture");
  }
  tfx_font_free(font);

  if (tfx_font_load("not a font", 10, &error) || error == TFX_OK) return Fail("a bad font loaded");
  printf("%dx%d at %d,%d; a bad font: %s\n", box.width, box.height, box.x, box.y,
         tfx_error_text(error));
  return 0;
}
