// SPDX-License-Identifier: Zlib
#pragma once

// textfx-render's animations: the motion its options ask for, and the GIF
// or APNG file it writes (animation_file.h makes the bytes).

#include <stddef.h>

#include "animation_file.h"
#include "compose.h"
#include "options.h"

// The motion of --animate with every setting given, the rest its defaults.
// The text is the one drawn (the typewriter's length follows it).
Motion MotionFromOptions(const Options& o, const RenderSettings& settings, const char* text, size_t length);

// Writes the animation as -E gif or -E apng to the output; a bound passed
// is a bad usage, a write that fails a bad file.
void WriteAnimationFile(const Options& o, const RenderSettings& settings, const Motion& motion, const char* text,
                        size_t length);
