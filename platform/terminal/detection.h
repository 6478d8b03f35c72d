// SPDX-License-Identifier: Zlib
#pragma once

// The asking of encoders/capabilities.h's questions, the terminal
// backend's and textfx-render's alike; for a program that does not own the
// terminal, the asking through /dev/tty (which works when standard input
// is a pipe too; keys typed meanwhile are lost), and the locale's
// character set.

#include "encoders/capabilities.h"

// Monotonic milliseconds, for the waits.
long NowMs();

// As long as the asking waits for a terminal that answers nothing.
const int kDetectionMs = 100;

// How the questions reach a terminal and its input comes back.
struct TerminalLine {
  // False when the terminal took no more.
  bool (*send)(const char* text, void* context);
  // Waits at most ms for input and hands what came to scanner (which
  // passes the keys on); false when no more will come.
  bool (*take)(ReplyScanner* scanner, int ms, void* context);
  void* context;
};

// Asks kCapabilityQuestions, and kSixelQuestions of a terminal that has
// sixel but no kitty, waiting for the answers until deadline (NowMs's).
// False where the device attributes had not come by then: scanner keeps
// what it has seen, for answers that come late. The caller finishes the
// scanning.
bool AskQuestions(const TerminalLine& line, ReplyScanner* scanner, long deadline);

// Asks with echo off, so that the answers never show, and waits at most
// as long as the demo waits for a terminal that answers nothing. Nothing
// found where there is no /dev/tty. SIGINT, SIGTERM, SIGHUP and SIGQUIT
// meanwhile put the settings back, then do what they did before.
TerminalCapabilities AskTerminal();

// The locale's character set (LC_CTYPE, as the environment sets it) is
// UTF-8. In any other, a terminal takes UTF-8's bytes 80h-9Fh for C1
// controls. Leaves LC_CTYPE at "C".
bool LocaleIsUtf8();
