// SPDX-License-Identifier: Zlib
#pragma once

// An animation of textfx-render's picture as a file, GIF or APNG, shared by
// the command and the web playground so that both give the same bytes.
// Every frame is compose.h's picture of that frame (RenderSettings with the
// animation and the frame's number), so a file's frame n is exactly the
// still picture `--frame n` makes. Nothing here touches files or the clock,
// and nothing allocates: the caller asks PlanAnimation for the memory and
// takes the bytes through a write function.

#include <stddef.h>
#include <stdint.h>

#include "compose.h"
#include "textfx/textfx.h"

// The most pixels of all frames together: frames x width x height.
const uint64_t kMostAnimationPixels = uint64_t{1} << 28;
// Frames a second: a GIF counts its delays in hundredths, and players take
// delays under two hundredths as ten.
const uint32_t kMostFramesPerSecond = 50;

enum AnimationFormat : uint8_t { kAnimationGif, kAnimationApng };

struct Motion {
  tfx_animation animation;
  uint32_t frames;  // 1 or more
  uint32_t fps;     // 1 to kMostFramesPerSecond
  bool loop;        // else it plays once
};

// The names the command and the playground take, in tfx_motion's order.
extern const char* const kMotionNames[4];
// The tfx_motion of that name, or -1.
int FindMotion(const char* name);

// A motion with its defaults before the settings it is drawn with are
// known: fps 12 for the cycle, 10 for the typewriter, 20 for the wave and
// the rainbow; the
// loop on; every field of the animation its library default; frames 0.
void DefaultMotion(tfx_motion motion, Motion* out);

// Completes a motion for the settings and text it is drawn with: frames 0
// become one period of the cycle, the wave or the rainbow, and for the typewriter one
// frame a character and a second more with the whole text; a typewriter's
// blink 0 becomes half a second. The wave's period is then the frames, so
// that one wave runs through the loop however long it is.
void FinishMotion(const RenderSettings* settings, const char* text, size_t length, Motion* motion);

// The delay of frame n in hundredths of a second at fps frames a second:
// the rounded times of the frames' starts apart, so that they add up to
// the right length however fps divides 100.
uint32_t GifDelay(uint32_t fps, uint32_t n);

struct AnimationPlan {
  uint32_t width, height;  // every frame's
  size_t workspaceBytes;   // for RenderAnimation
};

// Status of PlanAnimation.
enum { kAnimationOk = 0, kAnimationPictureTooLarge = 1, kAnimationTooLong = 2, kAnimationTooWide = 3 };

// The frames' size and the memory RenderAnimation needs. Returns
// kAnimationOk, or kAnimationPictureTooLarge where PlanRender refuses a
// frame, kAnimationTooLong where frames x width x height passes
// kMostAnimationPixels, kAnimationTooWide for a GIF past 65535 pixels a
// side.
int PlanAnimation(const RenderSettings* settings, const char* text, size_t length, const Motion* motion,
                  AnimationFormat format, AnimationPlan* plan);

typedef bool AnimationWrite(void* context, const uint8_t* bytes, size_t length);

// Status of RenderAnimation.
enum { kAnimationWritten = 0, kAnimationRefused = 1, kAnimationTooManyColours = 2, kAnimationWriteFailed = 3 };

// Makes every frame and writes the file through write. workspace:
// plan.workspaceBytes, aligned as malloc's is. The file's palette holds the
// colours of all frames together. Returns kAnimationWritten (0);
// kAnimationRefused where PlanAnimation would fail; kAnimationTooManyColours
// where the frames show more than 256 colours together (a photograph's
// backdrop, say), before anything is written; kAnimationWriteFailed where a
// write did.
int RenderAnimation(const RenderSettings* settings, const char* text, size_t length, const Motion* motion,
                    AnimationFormat format, void* workspace, AnimationWrite* write, void* context);
