# SPDX-License-Identifier: Zlib
"""Checks that every source file of the project names its licence in an
SPDX line within its first three lines, so that a file copied out of the
tree still says under what terms. Prints each file without one and fails;
SOURCE_DIR is the project."""

import pathlib
import sys

SOURCE_ENDINGS = {".cpp", ".h", ".c", ".S", ".js", ".mjs", ".ts", ".py",
                  ".cmake", ".sh", ".css", ".html", ".ld"}
# Build trees, other people's packages, and data (fuzz inputs, the demo's
# files) that carries no comments.
LEFT_OUT = {"node_modules", "corpus", "regressions", "assets", ".git"}

root = pathlib.Path(sys.argv[1])
missing = []
for path in sorted(root.rglob("*")):
    parts = path.relative_to(root).parts
    if any(part in LEFT_OUT or part.startswith("build") for part in parts[:-1]):
        continue
    if not path.is_file() or (path.suffix not in SOURCE_ENDINGS and path.name != "CMakeLists.txt"):
        continue
    head = path.read_text(encoding="utf-8", errors="replace").split("\n", 3)[:3]
    if not any("SPDX-License-Identifier: Zlib" in line for line in head):
        missing.append(str(path.relative_to(root)))
for name in missing:
    print(f"{name}: no SPDX-License-Identifier line at its top")
sys.exit(1 if missing else 0)
