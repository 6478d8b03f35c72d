// SPDX-License-Identifier: Zlib
#pragma once

// The whole run: the bare backdrop, the sample page in each font, a key wait
// after each screen, then ":)" on the text screen and exit status 0. Never
// returns; a failure or Ctrl-Break ends the process on the way.
[[noreturn]] void RunDemo();
