// SPDX-License-Identifier: Zlib
#include "demo.h"
#include "platform.h"

// Takes no arguments and reads no configuration of its own; the TEXTFX_*
// variables belong to the platform layer.
int main() {
  if (!StartPlatform()) return 1;
  RunDemo();
}
