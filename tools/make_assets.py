#!/usr/bin/env python3
# SPDX-License-Identifier: Zlib
"""Writes the demo's four data files into a folder (default: assets/).

    python3 tools/make_assets.py [folder]

The output depends only on the files in tools/, so running it again gives
the same bytes.
"""

import os
import sys

# Leave no byte-code caches in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import backdrop  # noqa: E402
import files  # noqa: E402
import fonts  # noqa: E402


def main(arguments):
    here = os.path.dirname(os.path.abspath(__file__))
    folder = arguments[1] if len(arguments) > 1 else os.path.join(here, "..", "assets")
    files.write_files(folder, {
        "tex.scr": backdrop.picture(),
        "tex.pal": backdrop.palette(),
        "font.vga": fonts.font_vga(),
        "broadway.fnt": fonts.broadway(),
    })
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
