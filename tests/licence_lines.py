# SPDX-License-Identifier: Zlib
"""Checks that every source file of the project names its licence in an
SPDX line within its first three lines, so that a file copied out of the
tree still says under what terms. Prints each file without one and fails;
SOURCE_DIR is the project."""

import os
import sys

SOURCE_ENDINGS = {".cpp", ".h", ".c", ".S", ".js", ".mjs", ".ts", ".py",
                  ".cmake", ".sh", ".css", ".html", ".ld"}
# Build trees, other people's packages, and data (fuzz inputs, the demo's
# files) that carries no comments.
LEFT_OUT = {"node_modules", "corpus", "regressions", "assets", ".git"}

root = sys.argv[1]
missing = []
# The build folders are never entered: the tests running beside this one
# make and remove files in them all the time.
for folder, folders, files in os.walk(root):
    folders[:] = sorted(f for f in folders if f not in LEFT_OUT and not f.startswith("build"))
    for name in sorted(files):
        if os.path.splitext(name)[1] not in SOURCE_ENDINGS and name != "CMakeLists.txt":
            continue
        path = os.path.join(folder, name)
        try:
            with open(path, encoding="utf-8", errors="replace") as file:
                head = [file.readline() for _ in range(3)]
        except FileNotFoundError:
            continue
        if not any("SPDX-License-Identifier: Zlib" in line for line in head):
            missing.append(os.path.relpath(path, root))
for name in missing:
    print(f"{name}: no SPDX-License-Identifier line at its top")
sys.exit(1 if missing else 0)
