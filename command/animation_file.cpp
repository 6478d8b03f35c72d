// SPDX-License-Identifier: Zlib
#include "animation_file.h"

#include <string.h>

#include "encoders/gif_writer.h"
#include "encoders/png_writer.h"

const char* const kMotionNames[3] = {"cycle", "typewriter", "wave"};

int FindMotion(const char* name) {
  for (int i = 0; i < 3; ++i) {
    if (strcmp(kMotionNames[i], name) == 0) return i;
  }
  return -1;
}

void DefaultMotion(tfx_motion motion, Motion* out) {
  *out = {};
  out->animation.motion = motion;
  out->loop = true;
  static const uint32_t kFps[3] = {12, 10, 20};
  out->fps = kFps[motion];
}

void FinishMotion(const RenderSettings* settings, const char* text, size_t length, Motion* motion) {
  tfx_animation& a = motion->animation;
  if (a.motion == TFX_TYPEWRITER && a.blink == 0) a.blink = motion->fps / 2 ? motion->fps / 2 : 1;
  if (motion->frames == 0 && a.motion == TFX_TYPEWRITER) {
    RenderSettings s = *settings;
    s.animation = &a;
    RenderPlan plan;
    uint64_t characters = PlanRender(&s, text, length, &plan) == kRenderOk ? plan.characters : 0;
    uint64_t frames = characters + motion->fps;
    motion->frames = frames > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(frames);
  } else if (motion->frames == 0) {
    motion->frames = tfx_animation_period(settings->font, settings->style, settings->colour, &a);
  }
  if (a.motion == TFX_WAVE) a.period = motion->frames > 65536 ? 65536 : static_cast<int>(motion->frames);
}

uint32_t GifDelay(uint32_t fps, uint32_t n) {
  auto start = [fps](uint64_t frame) { return (frame * 200 + fps) / (2 * uint64_t{fps}); };
  return static_cast<uint32_t>(start(n + 1) - start(n));
}

namespace {

size_t Align8(size_t n) { return (n + 7) & ~size_t{7}; }

int Plan(const RenderSettings* settings, const char* text, size_t length, const Motion* motion,
         AnimationFormat format, AnimationPlan* plan, RenderPlan* frame) {
  RenderSettings s = *settings;
  s.animation = &motion->animation;
  if (PlanRender(&s, text, length, frame) != kRenderOk) return kAnimationPictureTooLarge;
  plan->width = frame->width;
  plan->height = frame->height;
  if (uint64_t{frame->width} * frame->height * motion->frames > kMostAnimationPixels) return kAnimationTooLong;
  if (format == kAnimationGif && (frame->width > 65535 || frame->height > 65535)) return kAnimationTooWide;
  // The GIF's disposal looks one frame ahead, so two frames are made at once.
  const size_t frames = format == kAnimationGif ? 2 : 1;
  const size_t writer = format == kAnimationGif ? GifWorkspaceBytes(frame->width, frame->height)
                                                : ApngWorkspaceBytes(frame->width, frame->height);
  plan->workspaceBytes = frames * Align8(frame->workspaceBytes) + writer;
  return kAnimationOk;
}

}  // namespace

int PlanAnimation(const RenderSettings* settings, const char* text, size_t length, const Motion* motion,
                  AnimationFormat format, AnimationPlan* plan) {
  RenderPlan frame;
  return Plan(settings, text, length, motion, format, plan, &frame);
}

bool RenderAnimation(const RenderSettings* settings, const char* text, size_t length, const Motion* motion,
                     AnimationFormat format, void* workspace, AnimationWrite* write, void* context) {
  AnimationPlan plan;
  RenderPlan framePlan;
  if (motion->frames == 0 || motion->fps == 0 || motion->fps > kMostFramesPerSecond) return false;
  if (Plan(settings, text, length, motion, format, &plan, &framePlan) != kAnimationOk) return false;
  RenderSettings s = *settings;
  s.animation = &motion->animation;
  uint8_t* at = static_cast<uint8_t*>(workspace);
  void* frameSpace[2] = {at, at + Align8(framePlan.workspaceBytes)};
  void* writerSpace = at + (format == kAnimationGif ? 2 : 1) * Align8(framePlan.workspaceBytes);

  // The palette holds the colours of every frame, so they are all made
  // once to find them.
  bool used[256] = {};
  IndexedPicture picture;
  for (uint32_t n = 0; n < motion->frames; ++n) {
    s.frame = n;
    ComposePicture(&s, text, length, frameSpace[0], &picture);
    NoteColours(picture, used);
  }
  UsedPalette palette;
  PlanUsedPalette(used, picture.colourTable, picture.transparent, &palette);

  if (format == kAnimationApng) {
    ApngWriter writer;
    bool ok = ApngBegin(&writer, plan.width, plan.height, &palette, picture.colourTable, motion->frames, motion->loop,
                        writerSpace, write, context);
    for (uint32_t n = 0; ok && n < motion->frames; ++n) {
      s.frame = n;
      ComposePicture(&s, text, length, frameSpace[0], &picture);
      ok = ApngAddFrame(&writer, picture, 1, motion->fps);
    }
    return ApngFinish(&writer) && ok;
  }

  GifColours colours;
  GifPlanColours(palette, picture.colourTable, &colours);
  GifWriter writer;
  bool ok = GifBegin(&writer, plan.width, plan.height, &colours, motion->loop, writerSpace, write, context);
  IndexedPicture frames[2];
  s.frame = 0;
  ComposePicture(&s, text, length, frameSpace[0], &frames[0]);
  for (uint32_t n = 0; ok && n < motion->frames; ++n) {
    const IndexedPicture& frame = frames[n % 2];
    const IndexedPicture* next = nullptr;
    if (n + 1 < motion->frames || (motion->loop && motion->frames > 1)) {
      s.frame = n + 1 < motion->frames ? n + 1 : 0;
      ComposePicture(&s, text, length, frameSpace[(n + 1) % 2], &frames[(n + 1) % 2]);
      next = &frames[(n + 1) % 2];
    }
    ok = GifAddFrame(&writer, frame, next, GifDelay(motion->fps, n));
  }
  return GifFinish(&writer) && ok;
}
