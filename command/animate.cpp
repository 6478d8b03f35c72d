// SPDX-License-Identifier: Zlib
#include "animate.h"

#include <stdlib.h>
#include <string.h>

#include "failures.h"
#include "output_file.h"

// Turns the command's options into a Motion and writes that motion as an animation file.
// MotionFromOptions lays the options over the defaults, and FinishMotion then fills in what
// depends on the text. WriteAnimationFile plans the result first, for its bounds and its memory,
// and then has RenderAnimation push the bytes through WriteBytes. The LateOutput passed along as
// context keeps the output between those calls, and tells at the end whether there is one to
// close.
Motion MotionFromOptions(const Options& o, const RenderSettings& settings, const char* text, size_t length) {
  Motion motion;
  DefaultMotion(static_cast<tfx_motion>(o.motion), &motion);
  tfx_animation& a = motion.animation;
  if (o.fps) motion.fps = o.fps;
  if (o.frames) motion.frames = o.frames;
  if (o.milliseconds) {
    // Needs the fps settled above, and replaces a frame count given as well. Rounds to the nearest
    // frame: 1250 ms at 10 fps is (12500 + 500) / 1000 = 13.
    const uint64_t frames = (uint64_t{o.milliseconds} * motion.fps + 500) / 1000;
    motion.frames = frames > 0 ? static_cast<uint32_t>(frames) : 1;
  }
  motion.loop = !o.once;
  if (o.rangeFirst > 0) {
    a.first = static_cast<uint8_t>(o.rangeFirst);
    a.last = static_cast<uint8_t>(o.rangeLast);
  }
  if (o.cursor) {
    a.cursor = o.cursor;
    a.cursor_length = strlen(o.cursor);
  }
  a.amplitude = static_cast<int>(o.amplitude);
  a.wavelength = static_cast<int>(o.wavelength);
  a.per_glyph = o.waveByGlyph;
  FinishMotion(&settings, text, length, &motion);
  return motion;
}

namespace {

// The output, opened at the first bytes: a file that cannot be made is
// no animation at all.
struct LateOutput {
  const char* name;
  bool open;
  Output out;
};

bool WriteBytes(void* context, const uint8_t* bytes, size_t length) {
  LateOutput* late = static_cast<LateOutput*>(context);
  if (!late->open) late->out = OpenOutput(late->name), late->open = true;
  WriteOutput(late->out, bytes, length);
  return true;
}

}  // namespace

void WriteAnimationFile(const Options& o, const RenderSettings& settings, const Motion& motion, const char* text,
                        size_t length) {
  const AnimationFormat format = o.encoding == kEncodeGif ? kAnimationGif : kAnimationApng;
  AnimationPlan plan;
  switch (PlanAnimation(&settings, text, length, &motion, format, &plan)) {
    case kAnimationOk:
      break;
    case kAnimationPictureTooLarge:
      BadUsage("the picture would be too large (more than 2^30 pixels)");
    case kAnimationTooLong:
      // Plan stores the width and height before it checks this bound, so the message can show
      // them.
      BadUsage("the animation would be too large: %u frames of %ux%u pixels pass 2^28 pixels in all (give fewer "
               "frames, a smaller scale or a shorter text)",
               motion.frames, plan.width, plan.height);
    case kAnimationTooWide:
      BadUsage("a GIF is at most 65535 pixels a side, and this one would be %ux%u", plan.width, plan.height);
  }
  void* workspace = Allocate(plan.workspaceBytes);
  LateOutput late = {o.output, false, {}};
  if (RenderAnimation(&settings, text, length, &motion, format, workspace, WriteBytes, &late) ==
      kAnimationTooManyColours) {
    // The colours are counted before the first write, so no output has been opened yet.
    BadUsage("the animation's frames take more than 256 colours together, more than a GIF or APNG palette holds");
  }
  if (late.open) CloseOutput(late.out);
  free(workspace);
}
