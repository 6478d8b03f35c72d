// SPDX-License-Identifier: Zlib
#pragma once

// What a program that does not own the terminal learns of it: the answers
// to encoders/capabilities.h's questions, asked through /dev/tty (which
// works when standard input is a pipe too; keys typed meanwhile are lost),
// and the locale's character set.

#include "encoders/capabilities.h"

// Asks with echo off, so that the answers never show, and waits at most
// as long as the demo waits for a terminal that answers nothing. Nothing
// found where there is no /dev/tty. SIGINT, SIGTERM, SIGHUP and SIGQUIT
// meanwhile put the settings back, then do what they did before.
TerminalCapabilities AskTerminal();

// The locale's character set (LC_CTYPE, as the environment sets it) is
// UTF-8. In any other, a terminal takes UTF-8's bytes 80h-9Fh for C1
// controls. Leaves LC_CTYPE at "C".
bool LocaleIsUtf8();
