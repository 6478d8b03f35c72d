#!/usr/bin/env python3
# SPDX-License-Identifier: Zlib
"""Writes textfx(6), the demo's manual page, from the manual in docs/.

    python3 tools/man_page.py OUTPUT [DATA_FOLDER]

The sections a user needs at the prompt (the screens, the keys, the
settings, the failure codes, the data files) are taken whole from docs/, so
the two cannot drift apart; only the page's frame is written here.
DATA_FOLDER is where the installed data files are (default:
/usr/share/textfx).
"""

import os
import re
import sys

DOCS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "docs")


def section(name, heading):
    """The lines under a heading of docs/NAME, up to the next heading."""
    with open(os.path.join(DOCS, name), encoding="utf-8") as file:
        lines = file.read().split("\n")
    if heading not in lines:
        sys.exit("tools/man_page.py: docs/%s has no heading %r, which textfx(6) quotes" % (name, heading))
    start = lines.index(heading) + 1
    end = next((i for i in range(start, len(lines)) if lines[i].startswith("#")), len(lines))
    return lines[start:end]


def bullet(name, heading, lead):
    """The list item of a section that starts with the bold LEAD."""
    lines = section(name, heading)
    items = [i for i, line in enumerate(lines) if line.startswith("- **" + lead + "**")]
    if not items:
        sys.exit("tools/man_page.py: docs/%s has no item **%s** under %r, which textfx(6) quotes"
                 % (name, lead, heading))
    start = items[0]
    end = start + 1
    while end < len(lines) and lines[end].startswith("  "):
        end += 1
    return lines[start:end]


def paragraphs_until(lines, stop):
    """The lines before the first that starts with STOP."""
    return lines[:next((i for i, line in enumerate(lines) if line.startswith(stop)), len(lines))]


def _escape(text):
    return text.replace("\\", "\\e").replace("-", "\\-")


def inline(text):
    """Markdown's inline marks as roff fonts; links keep their words."""
    out = []
    pattern = re.compile(r"`([^`]*)`|\*\*([^*]*)\*\*|\[([^\]]*)\]\([^)]*\)")
    at = 0
    for match in pattern.finditer(text):
        out.append(_escape(text[at:match.start()]))
        if match.group(1) is not None:
            out.append("\\fB" + _escape(match.group(1)) + "\\fR")
        elif match.group(2) is not None:
            out.append("\\fB" + _escape(match.group(2)) + "\\fR")
        else:
            out.append(_escape(match.group(3)))
        at = match.end()
    out.append(_escape(text[at:]))
    return "".join(out)


def _line(text):
    text = text.strip()
    return "\\&" + text if text[:1] in (".", "'") else text


def roff(lines, drop_columns=()):
    """Markdown paragraphs, lists and tables as man(7). Code blocks are left
    out: they run the program from the source tree."""
    out = []
    i = 0
    while i < len(lines):
        line = lines[i]
        if not line.strip():
            i += 1
            continue
        if line.startswith("```"):
            i += 1
            while not lines[i].startswith("```"):
                i += 1
            i += 1
        elif line.startswith("|"):
            rows = []
            while i < len(lines) and lines[i].startswith("|"):
                rows.append([cell.strip() for cell in lines[i].strip().strip("|").split("|")])
                i += 1
            for row in rows[2:]:
                cells = [cell for n, cell in enumerate(row) if n not in drop_columns]
                out += [".TP", _line(inline(cells[0])), _line(inline("; ".join(cells[1:])))]
        elif re.match(r"(\d+\.|-) ", line):
            mark, text = line.split(" ", 1)
            text = [text]
            i += 1
            while i < len(lines) and lines[i].startswith("  "):
                text.append(lines[i])
                i += 1
            out += [".IP " + (mark if mark != "-" else "\\(bu") + " 4"]
            out += [_line(inline(part)) for part in _join(text)]
        else:
            text = []
            while i < len(lines) and lines[i].strip() and not re.match(r"(\d+\.|-) |\||```", lines[i]):
                text.append(lines[i])
                i += 1
            out.append(".PP")
            out += [_line(inline(part)) for part in _join(text)]
    return out


def _join(lines):
    """Lines of one paragraph, rejoined where a mark spans a line break."""
    parts = []
    for line in lines:
        line = line.strip()
        if parts and (parts[-1].count("`") % 2 or parts[-1].count("**") % 2 or
                      parts[-1].count("[") > parts[-1].count(")")):
            parts[-1] += " " + line
        else:
            parts.append(line)
    return parts


def page(data_folder):
    out = [
        '.TH TEXTFX 6 "" "textfx" "Games"',
        ".SH NAME",
        "textfx \\- bitmap text effects on a 320\\(mu200, 256\\-colour screen",
        ".SH SYNOPSIS",
        ".B textfx",
        ".SH DESCRIPTION",
        ".PP",
        "Shows a backdrop picture, then ten sample lines in ten styles drawn with "
        "two 8\\(mu16 fonts, one screen per key press, then",
        ".B :)",
        "on the text screen.",
        "It takes no arguments.",
    ]
    seen = section("demo.md", "## What you will see")
    out += roff(paragraphs_until(seen, "The three screens below"))
    out += [".SH KEYS", ".SS In the window"]
    out += roff(paragraphs_until(section("window.md", "# Window"), "SIGTERM")[
        next(i for i, line in enumerate(section("window.md", "# Window"))
             if line.startswith("Keys go to the program")):])
    out += [".SS In a terminal"]
    out += roff(bullet("terminal.md", "# Terminal", "Keys") +
                bullet("terminal.md", "# Terminal", "Ctrl-Break"))
    out += [".SH ENVIRONMENT"]
    out += roff(section("demo.md", "## Choosing a platform"))
    out += [".SS Headless keys"]
    out += roff(section("demo.md", "### Headless keys"))
    out += [".SH EXIT STATUS"]
    failures = section("failures.md", "# Failure reports")
    out += roff(paragraphs_until(failures, "Every build reports"))
    out += roff(section("failures.md", "## Codes"))
    out += [".SS Locations"]
    out += roff(section("failures.md", "## Locations"))
    data = section("demo.md", "## Data files")
    out += [".SH FILES", ".PP", "The installed data files and their notices are in", ".IR " + _escape(data_folder) + " ."]
    out += roff(paragraphs_until(data, "`assets/` holds"))
    table = [line for line in data if line.startswith("|")]
    out += roff(table, drop_columns=(2,))
    out += [
        ".SH EXAMPLES",
        ".PP",
        "Three keys typed with no display, the screens kept as PNG files in",
        ".IR /tmp :",
        ".PP",
        ".RS 4",
        ".nf",
        "cd " + _escape(data_folder),
        'TEXTFX_PLATFORM=headless TEXTFX_KEYS="a b c" TEXTFX_CAPTURE=/tmp textfx',
        ".fi",
        ".RE",
        ".PP",
        "In a terminal, in character cells whatever it can draw:",
        ".PP",
        ".RS 4",
        ".nf",
        "cd " + _escape(data_folder) + " && TEXTFX_TERMINAL_GRAPHICS=blocks textfx",
        ".fi",
        ".RE",
        ".SH SEE ALSO",
        ".BR textfx\\-render (1)",
        ".PP",
        "The manual in the source's",
        ".I docs/",
        "folder: the platforms, the data files and how they are made, the figures.",
    ]
    return "\n".join(out) + "\n"


def write_page(arguments, usage, page):
    """The command of a page with no settings: writes page() to OUTPUT,
    the one argument."""
    if len(arguments) != 2:
        sys.stderr.write(usage)
        return 2
    with open(arguments[1], "w", encoding="utf-8") as file:
        file.write(page())
    return 0


def main(arguments):
    if len(arguments) not in (2, 3):
        sys.stderr.write(__doc__)
        return 2
    data_folder = arguments[2] if len(arguments) == 3 else "/usr/share/textfx"
    with open(arguments[1], "w", encoding="utf-8") as file:
        file.write(page(data_folder))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
