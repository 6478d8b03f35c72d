// SPDX-License-Identifier: Zlib
#include "animation_file.h"

#include <string.h>

#include "encoders/gif_writer.h"
#include "encoders/png_writer.h"

// Plans an animation and turns its frames into GIF or APNG bytes that share one palette. A Motion
// with frames 0 is refused, so FinishMotion, which fills them in, comes before rendering.
// PlanAnimation and RenderAnimation both go through Plan, so the memory asked for matches the
// memory divided up. RenderAnimation composes each frame once for ShareColours to gather the
// palette, then again for Shared to rewrite its pixels in that palette's indices as the writer
// takes them.
const char* const kMotionNames[4] = {"cycle", "typewriter", "wave", "rainbow"};

int FindMotion(const char* name) {
  for (int i = 0; i < 4; ++i) {
    if (strcmp(kMotionNames[i], name) == 0) return i;
  }
  return -1;
}

void DefaultMotion(tfx_motion motion, Motion* out) {
  *out = {};
  out->animation.motion = motion;
  out->loop = true;
  static const uint32_t kFps[4] = {12, 10, 20, 20};
  // The motion is the index here, so it must be 0 to 3; FindMotion's -1 has to be caught before.
  out->fps = kFps[motion];
}

void FinishMotion(const RenderSettings* settings, const char* text, size_t length, Motion* motion) {
  tfx_animation& a = motion->animation;
  // Half the fps, rounded down, but never 0: 12 fps blinks every 6 frames, and 1 fps every 1.
  if (a.motion == TFX_TYPEWRITER && a.blink == 0) a.blink = motion->fps / 2 ? motion->fps / 2 : 1;
  if (motion->frames == 0 && a.motion == TFX_TYPEWRITER) {
    RenderSettings s = *settings;
    s.animation = &a;
    RenderPlan plan;
    // The plan counts characters only when the settings carry an animation, hence the copy with it
    // set. A refused plan counts as 0 characters, which leaves one second of frames.
    uint64_t characters = PlanRender(&s, text, length, &plan) == kRenderOk ? plan.characters : 0;
    // 20 characters at 10 fps make 30 frames. The sum is 64 bits wide so that it can be capped
    // instead of wrapping.
    uint64_t frames = characters + motion->fps;
    motion->frames = frames > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(frames);
  } else if (motion->frames == 0) {
    motion->frames = tfx_animation_period(settings->font, settings->style, settings->colour, &a);
  }
  if (a.motion == TFX_WAVE) a.period = motion->frames > 65536 ? 65536 : static_cast<int>(motion->frames);
}

uint32_t GifDelay(uint32_t fps, uint32_t n) {
  // The start of a frame, frame * 100 / fps, rounded to nearest by adding half before the
  // division. At 12 fps the starts are 0, 8, 17 and 25, so the delays are 8, 9 and 8: three frames
  // last exactly a quarter of a second.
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
  // PlanRender keeps a picture within 2^30 pixels, so the product with a 32-bit frame count stays
  // within 64 bits.
  if (uint64_t{frame->width} * frame->height * motion->frames > kMostAnimationPixels) return kAnimationTooLong;
  if (format == kAnimationGif && (frame->width > 65535 || frame->height > 65535)) return kAnimationTooWide;
  // The GIF's disposal looks one frame ahead, so two frames are made at once.
  const size_t frames = format == kAnimationGif ? 2 : 1;
  const size_t writer = format == kAnimationGif ? GifWorkspaceBytes(frame->width, frame->height)
                                                : ApngWorkspaceBytes(frame->width, frame->height);
  // Each frame space is the composer's workspace followed by one byte a pixel for the shared
  // indices; the writer's space comes last. RenderAnimation divides the memory in this same order
  // and with the same rounding, so change both together.
  plan->workspaceBytes = frames * (Align8(frame->workspaceBytes) + Align8(size_t{frame->width} * frame->height)) + writer;
  return kAnimationOk;
}

// The colours of every frame in one table: each frame's own table (the
// RGBA pictures of the colour options index their colours afresh in each
// frame) mapped into it, each colour once, the transparent one first.
struct SharedColours {
  uint8_t rgb[768];
  unsigned count;
  // Once set, entry 0 is the transparent one and opaque colours start at entry 1.
  bool transparent;
};

// Maps the indices the frame shows into the table, through lut; false
// where the table would pass 256 colours.
bool ShareColours(const IndexedPicture& frame, SharedColours* shared, uint8_t lut[256]) {
  bool used[256] = {};
  NoteColours(frame, used);
  for (int i = 0; i < 256; ++i) {
    if (!used[i]) continue;
    if (i == frame.transparent) {
      if (!shared->transparent) {
        // Entry 0 is kept for it: the entries before move up one.
        if (shared->count == 256) return false;
        memmove(shared->rgb + 3, shared->rgb, 3 * size_t{shared->count});
        memset(shared->rgb, 0, 3);
        ++shared->count;
        shared->transparent = true;
        // The opaque indices already mapped in this frame must follow their entries up by one;
        // used[j] adds 1 for just those. If indices 2 and 3 had entries 0 and 1, they now have 1
        // and 2. Maps made for earlier frames are out of date from here on.
        for (int j = 0; j < i; ++j) lut[j] = static_cast<uint8_t>(lut[j] + used[j]);
      }
      lut[i] = 0;
      continue;
    }
    const uint8_t* colour = frame.colourTable + 3 * i;
    // Skips the transparent entry, whose bytes are zeros, so that opaque black gets an entry of
    // its own.
    unsigned entry = shared->transparent ? 1 : 0;
    while (entry < shared->count && memcmp(shared->rgb + 3 * entry, colour, 3) != 0) ++entry;
    if (entry == shared->count) {
      if (shared->count == 256) return false;
      memcpy(shared->rgb + 3 * entry, colour, 3);
      ++shared->count;
    }
    lut[i] = static_cast<uint8_t>(entry);
  }
  return true;
}

// The frame in the shared table's indices, into pixels (width x height).
IndexedPicture Shared(const IndexedPicture& frame, const SharedColours& shared, const uint8_t lut[256],
                      uint8_t* pixels) {
  for (uint32_t y = 0; y < frame.height; ++y) {
    const uint8_t* row = frame.pixels + y * frame.stride;
    uint8_t* to = pixels + size_t{y} * frame.width;
    for (uint32_t x = 0; x < frame.width; ++x) to[x] = lut[row[x]];
  }
  // The picture only points at pixels and at the shared table, so both must outlive it.
  return IndexedPicture{pixels, frame.width, frame.height, frame.width, shared.rgb, 8, shared.transparent ? 0 : -1};
}

}  // namespace

int PlanAnimation(const RenderSettings* settings, const char* text, size_t length, const Motion* motion,
                  AnimationFormat format, AnimationPlan* plan) {
  RenderPlan frame;
  return Plan(settings, text, length, motion, format, plan, &frame);
}

int RenderAnimation(const RenderSettings* settings, const char* text, size_t length, const Motion* motion,
                    AnimationFormat format, void* workspace, AnimationWrite* write, void* context) {
  AnimationPlan plan;
  RenderPlan framePlan;
  // Checked here because Plan lets these through: 0 frames pass its pixel bound, and an fps of 0
  // would divide by zero in GifDelay.
  if (motion->frames == 0 || motion->fps == 0 || motion->fps > kMostFramesPerSecond) return kAnimationRefused;
  if (Plan(settings, text, length, motion, format, &plan, &framePlan) != kAnimationOk) return kAnimationRefused;
  RenderSettings s = *settings;
  s.animation = &motion->animation;
  const size_t pixels = size_t{plan.width} * plan.height;
  uint8_t* at = static_cast<uint8_t*>(workspace);
  const int spaces = format == kAnimationGif ? 2 : 1;
  void* frameSpace[2];
  uint8_t* sharedPixels[2];
  for (int i = 0; i < spaces; ++i) {
    frameSpace[i] = at;
    at += Align8(framePlan.workspaceBytes);
    sharedPixels[i] = at;
    at += Align8(pixels);
  }
  void* writerSpace = at;

  // The palette holds the colours of every frame, so they are all made
  // once to find them.
  SharedColours shared = {};
  uint8_t lut[256];
  IndexedPicture picture;
  for (uint32_t n = 0; n < motion->frames; ++n) {
    s.frame = n;
    ComposePicture(&s, text, length, frameSpace[0], &picture);
    if (!ShareColours(picture, &shared, lut)) return kAnimationTooManyColours;
  }
  bool used[256] = {};
  // ShareColours enters only colours that some frame shows, so the whole table counts as used.
  for (unsigned i = 0; i < shared.count; ++i) used[i] = true;
  UsedPalette palette;
  PlanUsedPalette(used, shared.rgb, shared.transparent ? 0 : -1, &palette);
  // The frame n in the shared table, made in space i.
  auto make = [&](uint32_t n, int i) {
    s.frame = n;
    ComposePicture(&s, text, length, frameSpace[i], &picture);
    // Builds the map anew, since the first pass may have moved entries after this frame was seen.
    // The table already holds all of the frame's colours, so this only looks them up and the
    // result needs no check.
    ShareColours(picture, &shared, lut);
    return Shared(picture, shared, lut, sharedPixels[i]);
  };

  if (format == kAnimationApng) {
    ApngWriter writer;
    bool ok = ApngBegin(&writer, plan.width, plan.height, &palette, shared.rgb, motion->frames, motion->loop,
                        writerSpace, write, context);
    for (uint32_t n = 0; ok && n < motion->frames; ++n) ok = ApngAddFrame(&writer, make(n, 0), 1, motion->fps);
    // The finish stands first in the condition so that it runs even after a frame has failed.
    return ApngFinish(&writer) && ok ? kAnimationWritten : kAnimationWriteFailed;
  }

  GifColours colours;
  GifPlanColours(palette, shared.rgb, &colours);
  GifWriter writer;
  bool ok = GifBegin(&writer, plan.width, plan.height, &colours, motion->loop, writerSpace, write, context);
  IndexedPicture frames[2];
  frames[0] = make(0, 0);
  for (uint32_t n = 0; ok && n < motion->frames; ++n) {
    const IndexedPicture* next = nullptr;
    // After the last frame of a loop comes frame 0 again. A single frame, or the last one of an
    // animation played once, has no next.
    if (n + 1 < motion->frames || (motion->loop && motion->frames > 1)) {
      // Frame n lies in space n % 2 and the next one goes in the other, so the current pixels
      // survive until they are written. In a loop of 3, frame 2 is in space 0 and frame 0 is made
      // again in space 1.
      frames[(n + 1) % 2] = make(n + 1 < motion->frames ? n + 1 : 0, (n + 1) % 2);
      next = &frames[(n + 1) % 2];
    }
    ok = GifAddFrame(&writer, frames[n % 2], next, GifDelay(motion->fps, n));
  }
  return GifFinish(&writer) && ok ? kAnimationWritten : kAnimationWriteFailed;
}
