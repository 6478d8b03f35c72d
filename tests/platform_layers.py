# SPDX-License-Identifier: Zlib
"""Checks the walls around platform/ (platform/README.md draws them):
inside it, includes run from a higher layer to a lower one only, never up,
never across from one backend to another; encoders/ includes nothing of
platform/; the programs above it (command/, playground/, library/) include
only what platform/ offers them; and no platform source is compiled by a
build file outside platform/. Prints each break and fails; SOURCE_DIR is
the project."""

import pathlib
import re
import sys

# Lower number, lower layer; the backends share the top one. encoders/
# sits under every layer: any of them may use it.
LAYERS = {"encoders": -1, "api": 0, "pc": 1, "machine": 2, "posix": 3, "tty": 4,
          "headless": 5, "terminal": 5, "window": 5, "web": 5, "dos": 5}
# What platform/ offers a program above it (textfx_platform_host).
OFFERED = {"posix/shared_library.h", "posix/write_all.h", "terminal/detection.h"}

root = pathlib.Path(sys.argv[1])
platform = root / "platform"
broken = []


def sources(folder):
    return [path for path in sorted(folder.rglob("*")) if path.suffix in (".h", ".cpp", ".c")]


def includes(path):
    return re.findall(r'#\s*include\s*"([^"]+)"', path.read_text())


for path in sources(platform):
    if path.parent == platform:
        continue
    folder = path.relative_to(platform).parts[0]
    for name in includes(path):
        target = "api" if name == "platform.h" else name.split("/")[0] if "/" in name else folder
        if target not in LAYERS:
            broken.append(f"platform/{path.relative_to(platform)}: {name} is in no layer")
        elif LAYERS[target] > LAYERS[folder] or (target != folder and LAYERS[target] == LAYERS[folder]):
            broken.append(f"platform/{path.relative_to(platform)}: {name} is above or beside {folder}/")

# A name reaches platform/ when it is platform.h or a file in one of its rooms.
def in_platform(name):
    return name == "platform.h" or (platform / name).is_file() or any(
        (platform / room / name).is_file() for room in LAYERS if room != "encoders")


for folder, allowed in (("encoders", set()), ("command", OFFERED), ("playground", OFFERED), ("library", set())):
    for path in sources(root / folder):
        for name in includes(path):
            if (path.parent / name).is_file() or name in allowed:
                continue
            if in_platform(name):
                broken.append(f"{path.relative_to(root)}: {name} is platform/'s own")

# Build files outside platform/ name no platform source.
for path in sorted(root.rglob("CMakeLists.txt")) + sorted(root.rglob("*.cmake")):
    relative = path.relative_to(root)
    if relative.parts[0] in ("platform", "build") or relative.parts[0].startswith("build-"):
        continue
    for source in re.findall(r"platform/[\w/]+\.(?:cpp|c|S)\b", path.read_text()):
        broken.append(f"{relative}: compiles {source}, which platform/ builds")

for line in broken:
    print(line)
sys.exit(1 if broken else 0)
