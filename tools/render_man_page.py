#!/usr/bin/env python3
# SPDX-License-Identifier: Zlib
"""Writes textfx-render(1) from docs/render.md, whose sections it takes
whole, so that the page and the manual say the same.

    python3 tools/render_man_page.py OUTPUT
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from man_page import _escape, roff, section, write_page  # noqa: E402


def code_blocks(lines):
    """The lines of each fenced block, in order."""
    blocks, block = [], None
    for line in lines:
        if line.startswith("```"):
            if block is None:
                block = []
            else:
                blocks.append(block)
                block = None
        elif block is not None:
            block.append(line)
    return blocks


def literal(lines):
    return [".PP", ".RS 4", ".nf"] + [_escape(line) for line in lines] + [".fi", ".RE"]


def page():
    top = section("render.md", "## textfx-render")
    synopsis, examples = code_blocks(top)[:2]
    out = [
        '.TH TEXTFX\\-RENDER 1 "" "textfx" "User Commands"',
        ".SH NAME",
        "textfx\\-render \\- draw text in the textfx demo's bitmap styles, as PNG or terminal text",
        ".SH SYNOPSIS",
    ]
    out += literal(synopsis)
    out += [".SH DESCRIPTION"]
    out += roff(section("render.md", "### Text"))
    out += [".SH OPTIONS"]
    out += roff(section("render.md", "### Options"))
    out += [".SH OUTPUT"]
    out += roff(section("render.md", "### The picture"))
    out += [".SH EXIT STATUS"]
    out += roff(section("render.md", "### Exit status"))
    out += [".SH EXAMPLES"]
    out += literal(examples)
    out += [".SH NOTES"]
    out += roff(section("render.md", "### Dependencies"))
    out += [".SH SEE ALSO", ".BR textfx (6),", ".BR pbmtext (1),", ".BR figlet (6)"]
    return "\n".join(out) + "\n"


if __name__ == "__main__":
    sys.exit(write_page(sys.argv, __doc__, page))
