// SPDX-License-Identifier: Zlib
#pragma once

// An animation played in the terminal at the cursor, paced by the clock.
//
// Room is made below the cursor first (as many lines as the picture takes,
// and the one below it, scrolling the screen as text would), and the
// cursor is hidden. Frame n is due n / fps seconds after the start; each
// turn draws the frame due now, skipping any whose time has passed (a slow
// terminal sees fewer frames, never a backlog), then sleeps until the next
// one is due. A frame is sent in one write, over the one before: its rows
// erased (cells, sixel) or its image deleted (kitty), then drawn.
//
// It ends after the last frame with --once; else on SIGINT, SIGTERM or
// SIGHUP, once the frame being sent is sent: the cursor is put back, on the
// line below the picture, and shown, and the process then ends by the
// signal, as it would have. SIGTSTP (Ctrl-Z) puts the cursor back the same
// way and stops; when the job goes on, the animation plays on below where
// the cursor is then, from the frame it had reached. A terminal that goes
// away ends it at the next write.

#include <stddef.h>

#include "animation_file.h"
#include "compose.h"
#include "terminal_output.h"

// Plays the animation of the text (settings.animation is motion's) on
// standard output, a terminal, drawn as how says, cells in colours. False
// when a write failed (errno says why); a signal that ends it does not
// return.
bool PlayAnimation(const RenderSettings& settings, const Motion& motion, const char* text, size_t length,
                   TerminalDrawing how, uint8_t colours);
