#!/usr/bin/env python3
# SPDX-License-Identifier: Zlib
"""Writes textfx(3), the C library's manual page, from docs/render.md and
the public header, whose contracts it quotes whole, so that the page, the
manual and the header say the same.

    python3 tools/library_man_page.py OUTPUT
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from man_page import _escape, _line, roff, section, write_page  # noqa: E402
from render_man_page import code_blocks, literal  # noqa: E402

HEADER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "include", "textfx", "textfx.h")


def comment_text(block):
    """A C comment's words, its marks and leading stars taken away."""
    text = block.strip()
    text = text[2:-2] if text.startswith("/*") else text
    lines = [re.sub(r"^\s*\* ?", "", line).rstrip() for line in text.split("\n")]
    return lines


def declarations():
    """(prototype, comment lines) for each function of the header, in order,
    and (name, comment) for each error code."""
    with open(HEADER, encoding="utf-8") as file:
        source = file.read()
    functions = []
    pattern = re.compile(r"/\*((?:(?!\*/).)*)\*/\s*\n((?:[A-Za-z_][^;{}#/]*?\([^;{}]*\)\s*;\s*\n?)+)", re.S)
    for match in pattern.finditer(source):
        prototypes = [" ".join(p.split()) + ";" for p in match.group(2).split(";") if p.strip()]
        functions.append((prototypes, comment_text("/*" + match.group(1) + "*/")))
    errors = re.findall(r"(TFX_[A-Z_]+) = (\d+),?\s*/\*\s*(.*?)\s*\*/", source)
    return functions, errors


def prose(lines):
    """Comment lines as paragraphs (a blank line between them)."""
    out, paragraph = [], []
    for line in lines + [""]:
        if line.strip():
            paragraph.append(line.strip())
        elif paragraph:
            out += [".PP", _line(_escape(" ".join(paragraph)))]
            paragraph = []
    return out


def page():
    functions, errors = declarations()
    library = section("render.md", "## The library")
    linking = section("render.md", "### Linking")
    out = [
        '.TH TEXTFX 3 "" "textfx" "Library Functions Manual"',
        ".SH NAME",
        "textfx \\- draw text in the textfx demo's bitmap styles into 8\\-bit indexed pictures",
        ".SH LIBRARY",
        "textfx library",
        "(\\fIlibtextfx\\fR, \\fI\\-ltextfx\\fR)",
        ".SH SYNOPSIS",
        ".nf",
        ".B #include <textfx/textfx.h>",
        ".PP",
    ]
    for prototypes, _ in functions:
        out += [".BI \"" + _escape(p).replace('"', '\\(dq') + "\"" for p in prototypes]
    out += [".fi", ".SH DESCRIPTION"]
    out += roff(library)
    out += literal(code_blocks(library)[0])
    out += [".SH FUNCTIONS"]
    for prototypes, comment in functions:
        out += [".TP", ".B " + _line(_escape(prototypes[0]))]
        for extra in prototypes[1:]:
            out += [".TQ", ".B " + _line(_escape(extra))]
        body = prose(comment)
        out += body[1:] if body and body[0] == ".PP" else body
    out += [".SH ERRORS", ".PP", "The codes", ".B tfx_font_load", "sets in", ".IR *error :"]
    for name, value, meaning in errors:
        out += [".TP", ".BR " + _escape(name) + " \" (" + value + ")\"", _line(_escape(meaning))]
    out += [".SH FONT FORMATS"]
    out += roff(section("render.md", "### Font formats"))
    out += [".SH LINKING"]
    out += roff(linking)
    for block in code_blocks(linking):
        out += literal(block)
    out += [".SH SEE ALSO", ".BR textfx\\-render (1),", ".BR textfx (6),", ".BR pkg\\-config (1)"]
    return "\n".join(out) + "\n"


if __name__ == "__main__":
    sys.exit(write_page(sys.argv, __doc__, page))
