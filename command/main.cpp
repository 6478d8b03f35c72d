// SPDX-License-Identifier: Zlib
// textfx-render: the ten styles for any text, font and colours, as a PNG
// file, as text for a terminal, or drawn in the terminal itself. The
// picture is made by compose.h; this file takes what the options ask and
// sends the picture where it goes. The options are read in options.h, the
// files in input_files.h, the output written in output_file.h, and the exit
// status is failures.h's (0 done, 1 a bad option or value, 2 a file that
// cannot be read, parsed or written).

#include <errno.h>
#include <getopt.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "animate.h"
#include "compose.h"
#include "failures.h"
#include "fonts.h"
#include "input_files.h"
#include "native_compressor.h"
#include "options.h"
#include "play.h"
#include "output_file.h"
#include "terminal_output.h"

int main(int argc, char** argv) {
  // Past the file-size limit a write fails (EFBIG), so that the unfinished
  // file is removed and the reason given, rather than the signal ending the
  // run with it left behind.
  signal(SIGXFSZ, SIG_IGN);
  Options o = ParseOptions(argc, argv);
  bool toStandardOutput = !o.output || strcmp(o.output, "-") == 0;
  if (o.encoding == kEncodingDefault) o.encoding = toStandardOutput && isatty(1) ? kEncodeTerm : kEncodePng;
  bool drawn = o.encoding == kEncodeTerm || o.encoding == kEncodeSixel || o.encoding == kEncodeKitty;
  if (o.encoding == kEncodePng && toStandardOutput && isatty(1)) {
    BadUsage("not writing PNG bytes to a terminal: give -o FILE, or -E term to draw it");
  }
  if (drawn && !toStandardOutput) {
    BadUsage("-E term, sixel and kitty draw on the terminal, not into a file (-o %s)", o.output);
  }
  bool animationFile = o.encoding == kEncodeGif || o.encoding == kEncodeApng;
  if (animationFile && o.motion < 0) BadUsage("-E gif and apng write an animation: give --animate MOTION");
  if (animationFile && o.frame >= 0) BadUsage("--frame makes one still picture, not -E gif or apng");
  if (animationFile && toStandardOutput && isatty(1)) {
    BadUsage("not writing animation bytes to a terminal: give -o FILE, or leave out -E to play it");
  }
  if (o.motion < 0 && o.frame >= 0) BadUsage("--frame is a frame of --animate's motion: give one");
  bool playing = o.motion >= 0 && o.frame < 0 && !animationFile;
  if (playing && !(drawn && toStandardOutput && isatty(1))) {
    BadUsage("--animate plays on a terminal, and standard output is none: -E gif or apng writes it to a file, "
             "--frame N one frame of it");
  }

  tfx_font* font = LoadFont(o.font, o.fontSize);
  static uint8_t palette[768];
  if (o.palette) {
    LoadPalette(o.palette, palette);
  } else {
    tfx_palette_builtin("demo", palette);
  }
  Backdrop backdrop = {};
  if (o.backdrop) {
    LoadBackdrop(o.backdrop, &backdrop);
    if (o.atGiven && o.atX >= 0 && (uint32_t(o.atX) >= backdrop.width || uint32_t(o.atY) >= backdrop.height)) {
      BadUsage("--at %d,%d lies outside the %ux%u backdrop: X takes 0 to %u, Y 0 to %u", o.atX, o.atY,
               backdrop.width, backdrop.height, backdrop.width - 1, backdrop.height - 1);
    }
  }

  Bytes text = GatherText(argc - optind, argv + optind);
  SayMissingCharacters(font, reinterpret_cast<const char*>(text.data), text.size);
  RenderSettings settings = {};
  settings.font = font;
  settings.style = o.style->style;
  settings.colour = static_cast<uint8_t>(o.colour >= 0 && o.colour < 256 ? o.colour : o.style->colour);
  settings.align = static_cast<uint8_t>(o.align >= 0 ? o.align : o.style->centred ? kAlignCentre : kAlignLeft);
  // Colours that are no palette entry are drawn in RGBA.
  tfx_paint paint = {};
  tfx_rgba shadow = o.shadow.rgba, background = o.backgroundColour.rgba;
  if (o.shadowGiven && o.shadow.index >= 0) {
    const uint8_t* entry = palette + 3 * o.shadow.index;
    shadow = tfx_rgba{entry[0], entry[1], entry[2], 255};
  }
  paint.shadow = o.shadowGiven ? &shadow : nullptr;
  paint.fill = o.colour == 256 ? TFX_FILL_SOLID : o.stopCount ? TFX_FILL_GRADIENT : o.rainbow ? TFX_FILL_RAINBOW
                                                                                               : TFX_FILL_PALETTE;
  paint.solid = o.solid;
  paint.stops = o.stops;
  paint.stop_count = o.stopCount;
  paint.outline = o.outline;
  paint.outline_width = o.outlineWidth;
  const bool painted = paint.fill != TFX_FILL_PALETTE || o.shadowGiven || o.outlineWidth > 0;
  settings.paint = painted ? &paint : nullptr;
  if (o.backgroundGiven && o.backgroundColour.index < 0) settings.backgroundColour = &background;
  if (backdrop.rgba) {
    settings.backdropRgba = backdrop.pixels;
  } else {
    settings.backdrop = backdrop.pixels;
  }
  settings.backdropWidth = backdrop.width;
  settings.backdropHeight = backdrop.height;
  settings.placement = o.tile ? kPlaceTiled : o.atGiven && o.atX >= 0 ? kPlaceAt : kPlaceGravity;
  settings.gravity = o.atGiven ? o.gravity : uint8_t{kCentre};
  settings.atX = o.atX;
  settings.atY = o.atY;
  TerminalDrawing how = kDrawCells;
  if (drawn) {
    how = ChooseTerminalDrawing(o.encoding == kEncodeSixel   ? kDrawSixel
                                : o.encoding == kEncodeKitty ? kDrawKitty
                                                             : kDrawBest);
  }
  // On the terminal, large enough to read, unless --scale says.
  uint32_t scale = o.scale;
  if (drawn && !o.scaleGiven) {
    const bool quadruple = settings.style == TFX_QUAD || settings.style == TFX_DOTTED_QUAD;
    scale = ReadableScale(how, uint32_t(tfx_font_height(font)) * (quadruple ? 2 : 1));
    // A backdrop that the text is placed on is not wrapped: no larger than
    // the terminal then, where it fits at all.
    const uint32_t columns = TerminalWidth(how);
    if (backdrop.pixels && !o.tile && columns > 0) {
      const uint32_t fits = columns / backdrop.width;
      scale = fits < 1 ? 1 : fits < scale ? fits : scale;
    }
  }
  // Both widths are the picture's, after scaling; the layout's are before.
  uint32_t wrap = o.wrapGiven ? o.wrapWidth : drawn ? TerminalWidth(how) : 0;
  settings.wrapWidth = UnscaledWrapWidth(wrap, scale);
  settings.margin = o.margin;
  settings.scale = scale;
  settings.background = o.background;
  settings.palette = palette;
  PngCompressor compressor = {};
  bool png = drawn ? how == kDrawKitty : o.encoding == kEncodePng;
  if (png) {
    if (!OpenNativeCompressor(&compressor)) OutOfMemory();
    settings.compressor = &compressor;
  }

  const char* chars = reinterpret_cast<const char*>(text.data);
  Motion motion;
  if (o.motion >= 0) {
    motion = MotionFromOptions(o, settings, chars, text.size);
    settings.animation = &motion.animation;
    settings.frame = o.frame >= 0 ? static_cast<uint32_t>(o.frame) : 0;
  }
  if (playing) {
    uint8_t colours = o.coloursGiven ? uint8_t{o.colours} : TerminalColours();
    if (!PlayAnimation(settings, motion, chars, text.size, how, colours)) {
      BadFile("standard output: %s", strerror(errno));
    }
  } else if (animationFile) {
    WriteAnimationFile(o, settings, motion, chars, text.size);
  }
  if (playing || animationFile) {
    free(backdrop.pixels);
    free(text.data);
    tfx_font_free(font);
    return 0;
  }
  RenderPlan plan;
  if (PlanRender(&settings, chars, text.size, &plan) != kRenderOk) {
    BadUsage("the picture would be too large (more than 2^30 pixels)");
  }
  // Files and text are drawn and written a band of rows at a time where
  // the picture allows, so a large one takes no more memory than a band.
  PngPieceCompressor pieces = {};
  const bool banded = !drawn && plan.bandWorkspaceBytes > 0 && (!png || OpenNativePieceCompressor(&pieces));
  void* workspace = Allocate(banded ? plan.bandWorkspaceBytes : plan.workspaceBytes);
  AnsiColours colours = o.encoding == kEncodeUtf8 ? kAnsiNone : o.colours;
  if (drawn && how != kDrawKitty) {
    IndexedPicture picture;
    ComposePicture(&settings, chars, text.size, workspace, &picture);
    uint8_t terminal = o.coloursGiven ? uint8_t{o.colours} : TerminalColours();
    if (!DrawPicture(picture, how, terminal)) BadFile("standard output: %s", strerror(errno));
  } else if (banded) {
    Output out = OpenOutput(o.output);
    bool made = png ? StreamPng(&settings, chars, text.size, workspace, pieces, WriteOutputPiece, &out)
                    : StreamAnsiPicture(&settings, chars, text.size, colours, workspace, WriteOutputPiece, &out);
    if (!made) OutOfMemory();
    CloseOutput(out);
    if (png) CloseNativePieceCompressor(&pieces);
  } else if (png) {
    uint8_t* file = static_cast<uint8_t*>(Allocate(plan.pngMostBytes));
    size_t size = RenderPng(&settings, chars, text.size, workspace, file, plan.pngMostBytes);
    if (!drawn) {
      Deliver(o.output, file, size);
    } else if (!DrawPngWithKitty(file, size)) {
      BadFile("standard output: %s", strerror(errno));
    }
    free(file);
  } else {
    // The text is written as it is made: a large picture's would be many
    // times the picture's size.
    IndexedPicture picture;
    ComposeAnsiPicture(&settings, chars, text.size, colours, workspace, &picture);
    Output out = OpenOutput(o.output);
    StreamAnsi(picture, colours, WriteOutputPiece, &out);
    CloseOutput(out);
  }
  free(workspace);
  if (png) CloseNativeCompressor(&compressor);
  free(backdrop.pixels);
  free(text.data);
  tfx_font_free(font);
  return 0;
}
