# SPDX-License-Identifier: Zlib
"""Checks that platform/'s includes run from a higher layer to a lower one
only (platform/README.md draws the layers): never up, never across from
one backend to another. Prints each include that breaks the order and
fails; SOURCE_DIR is the project."""

import pathlib
import re
import sys

# Lower number, lower layer; the backends share the top one.
LAYERS = {"api": 0, "pc": 1, "machine": 2, "posix": 3, "tty": 4,
          "headless": 5, "terminal": 5, "window": 5, "web": 5, "dos": 5}

platform = pathlib.Path(sys.argv[1]) / "platform"
broken = []
for path in sorted(platform.rglob("*")):
    if path.suffix not in (".h", ".cpp") or path.parent == platform:
        continue
    folder = path.relative_to(platform).parts[0]
    for name in re.findall(r'#include "([^"]+)"', path.read_text()):
        target = "api" if name == "platform.h" else name.split("/")[0] if "/" in name else folder
        if target not in LAYERS:
            broken.append(f"{path.relative_to(platform)}: {name} is in no layer")
        elif LAYERS[target] > LAYERS[folder] or (target != folder and LAYERS[target] == LAYERS[folder]):
            broken.append(f"{path.relative_to(platform)}: {name} is above or beside {folder}/")
for line in broken:
    print(line)
sys.exit(1 if broken else 0)
