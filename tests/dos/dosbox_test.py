#!/usr/bin/env python3
# SPDX-License-Identifier: Zlib
"""Runs TEXTFX.EXE in DOSBox and holds what it does against the native build.

    dosbox_test.py GROUP --dosbox PATH --dos-build DIR --native PATH --assets DIR

GROUP is one of: full, failures, screens, break. Each group is one DOSBox
session: a batch file runs every case in a folder of its own (KEYS stuffs
the keyboard, SHOT dumps the screen and the vectors before and after) and
writes the exit status through an "if errorlevel" ladder. The native build
runs the same cases headless for the expected report lines and screens.
"""

import argparse
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

ASSETS = ("tex.scr", "tex.pal", "font.vga", "broadway.fnt")
HELPERS = ("TEXTFX.EXE", "KEYS.EXE", "SHOT.EXE", "BREAK.EXE")
ENTER, ESC, CTRL_C, RIGHT = "1C0D", "011B", "2E03", "4D00"
# The enhanced keyboard's F11 and F12, which only int 16h 10h and 11h hand
# over.
F11, F12 = "8500", "8600"

DOSBOX_CONF = """\
[sdl]
fullscreen=false
[dosbox]
machine=svga_s3
memsize=16
[cpu]
core=auto
cputype=386
cycles=max
[mixer]
nosound=true
[speaker]
pcspeaker=false
[autoexec]
mount c "{folder}"
c:
call RUN.BAT
exit
"""


class Shot:
    """What SHOT.EXE wrote: mode, cursor, keys waiting, vectors, colour table,
    the graphics screen and the text page."""

    def __init__(self, data):
        assert len(data) == 16 + 768 + 64000 + 4000, len(data)
        self.mode, self.row, self.column, self.keys = data[0], data[1], data[2], data[3]
        self.vectors = struct.unpack("<6H", data[4:16])
        self.colours = data[16:784]
        self.video = data[784:64784]
        text = data[64784:]
        self.rows = [bytes(text[160 * r:160 * r + 160:2]).decode("cp437") for r in range(25)]
        self.attributes = [text[160 * r + 1:160 * r + 160:2] for r in range(25)]


def read_png(path):
    """An 8-bit indexed PNG: its pixels and its palette."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    at, idat, palette = 8, b"", b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        chunk = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", chunk[:10])
            assert (depth, colour) == (8, 3)
        elif kind == b"PLTE":
            palette = chunk
        elif kind == b"IDAT":
            idat += chunk
    raw = zlib.decompress(idat)
    pixels, previous = bytearray(), bytearray(width)
    for y in range(height):
        kind = raw[y * (width + 1)]
        line = bytearray(raw[y * (width + 1) + 1:(y + 1) * (width + 1)])
        for x in range(width):
            left = line[x - 1] if x else 0
            up, corner = previous[x], previous[x - 1] if x else 0
            if kind == 1:
                line[x] = (line[x] + left) & 255
            elif kind == 2:
                line[x] = (line[x] + up) & 255
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                guess = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[x] = (line[x] + guess) & 255
        pixels += line
        previous = line
    return bytes(pixels), palette


def status_ladder():
    """A batch that writes the errorlevel to STATUS.TXT in the current folder."""
    lines = ["@echo off"]
    lines += ["if errorlevel %d goto s%d" % (n, n) for n in range(255, 0, -1)]
    lines += ["echo 0 > STATUS.TXT", "goto end"]
    for n in range(255, 0, -1):
        lines += [":s%d" % n, "echo %d > STATUS.TXT" % n, "goto end"]
    lines += [":end"]
    return "\r\n".join(lines) + "\r\n"


class Case:
    """One run: a folder of data files, the keys stuffed and the helpers run."""

    def __init__(self, name, keys=(ENTER, ENTER, ENTER), files=None, break_at=None, left=None):
        self.name, self.keys, self.break_at, self.left = name, keys, break_at, left
        self.files = dict(files if files is not None else {})
        self.status = self.report = self.before = self.after = None


def our_files(assets):
    return {name: open(os.path.join(assets, name), "rb").read() for name in ASSETS}


def put_files(folder, files):
    os.makedirs(folder)
    for name, content in files.items():
        if content is None:
            continue
        path = os.path.join(folder, name)
        if content == "folder":
            os.makedirs(os.path.join(path, "inside"))
        else:
            open(path, "wb").write(content)


def run_dos(args, cases):
    """Runs all cases in one DOSBox session and fills in what each gave."""
    root = tempfile.mkdtemp(prefix="textfx-dosbox-")
    try:
        for helper in HELPERS:
            shutil.copy(os.path.join(args.dos_build, helper), root)
        open(os.path.join(root, "STATUS.BAT"), "w", newline="").write(status_ladder())
        batch = ["@echo off"]
        for i, case in enumerate(cases):
            folder = "CASE%02d" % i
            put_files(os.path.join(root, folder), case.files)
            batch += ["cd %s" % folder, "..\\SHOT BEFORE.BIN", "..\\KEYS %s" % " ".join(case.keys)]
            if case.break_at:
                batch.append("..\\BREAK %x" % case.break_at)
            batch += ["..\\TEXTFX > OUT.TXT", "call ..\\STATUS.BAT", "..\\SHOT AFTER.BIN", "cd .."]
        open(os.path.join(root, "RUN.BAT"), "w", newline="").write("\r\n".join(batch) + "\r\n")
        conf = os.path.join(root, "dosbox.conf")
        open(conf, "w").write(DOSBOX_CONF.format(folder=root))
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", HOME=root)
        result = subprocess.run([args.dosbox, "-conf", conf], env=env, cwd=root,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
        for i, case in enumerate(cases):
            folder = os.path.join(root, "CASE%02d" % i)
            try:
                case.status = int(open(os.path.join(folder, "STATUS.TXT")).read().split()[0])
                case.report = open(os.path.join(folder, "OUT.TXT"), "rb").read()
                case.before = Shot(open(os.path.join(folder, "BEFORE.BIN"), "rb").read())
                case.after = Shot(open(os.path.join(folder, "AFTER.BIN"), "rb").read())
            except (OSError, ValueError, IndexError) as error:
                sys.exit("case %s left no result (%s); DOSBox said:\n%s"
                         % (case.name, error, result.stdout.decode(errors="replace")))
    finally:
        shutil.rmtree(root, ignore_errors=True)


def run_native(args, case, keys="a b c"):
    """The native build on the same files, headless: status, report, screens."""
    folder = tempfile.mkdtemp(prefix="textfx-native-")
    try:
        put_files(os.path.join(folder, "run"), case.files)
        run = os.path.join(folder, "run")
        env = dict(os.environ, TEXTFX_PLATFORM="headless", TEXTFX_KEYS=keys, TEXTFX_CAPTURE=run)
        result = subprocess.run([args.native], env=env, cwd=run, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, timeout=60)
        screens = {}
        for n in (1, 2, 3):
            path = os.path.join(run, "screen-%d.png" % n)
            if os.path.exists(path):
                screens[n] = read_png(path)
        return result.returncode, result.stdout, screens
    finally:
        shutil.rmtree(folder, ignore_errors=True)


failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


def vectors_restored(case):
    check(case.after.vectors == case.before.vectors,
          "%s: vectors 1Bh/23h/24h %s after the run, %s before"
          % (case.name, ["%04X" % v for v in case.after.vectors],
             ["%04X" % v for v in case.before.vectors]))


def group_full(args):
    files = our_files(args.assets)
    cases = [
        # Ctrl-C is one of the three keys, and sits in the queue through the
        # file calls before the first wait. The last key is left for the
        # command interpreter.
        Case("three keys", keys=(CTRL_C, ENTER, ESC), files=files, left=1),
        # An arrow key at the first wait ends the first two.
        Case("extended key at the first wait", keys=(RIGHT, ENTER), files=files, left=1),
        # An arrow key at the second wait also ends the last one, and its
        # held half ends with the program.
        Case("extended key at the second wait", keys=(ENTER, RIGHT), files=files, left=0),
        # Functions 00h and 01h take F11 and F12 out of the queue unseen: they
        # end no wait.
        Case("F11 and F12", keys=(F11, F12, ENTER, ENTER, F11, ESC), files=files, left=1),
    ]
    run_dos(args, cases)
    for case in cases:
        check(case.status == 0, "%s: status %s" % (case.name, case.status))
        check(case.report == b"", "%s: standard output %r" % (case.name, case.report))
        shot = case.after
        check(shot.keys == case.left, "%s: %d keys left in the queue" % (case.name, shot.keys))
        check(shot.mode == 3, "%s: mode %02Xh at the end" % (case.name, shot.mode))
        check(shot.rows[0].startswith(":) "), "%s: top row %r" % (case.name, shot.rows[0]))
        check(all(row.strip() == "" for row in shot.rows[1:]),
              "%s: more than the farewell on the screen" % case.name)
        check((shot.row, shot.column) == (1, 0),
              "%s: cursor at %d,%d" % (case.name, shot.row, shot.column))
        before = case.before
        check(shot.attributes[0][0] == before.attributes[before.row][before.column] & 0x7F,
              "%s: farewell in attribute %02Xh" % (case.name, shot.attributes[0][0]))
        vectors_restored(case)


FAILURE_CASES = [
    # name, file, content (None: missing; "folder": a directory), more keys
    ("missing tex.scr", "tex.scr", None),
    ("missing tex.pal", "tex.pal", None),
    ("missing font.vga", "font.vga", None),
    ("missing broadway.fnt", "broadway.fnt", None),
    ("tex.scr a byte short", "tex.scr", lambda b: b[:-1]),
    ("empty tex.scr", "tex.scr", b""),
    ("tex.pal a byte short", "tex.pal", lambda b: b[:-1]),
    ("empty tex.pal", "tex.pal", b""),
    ("font.vga shorter than its header", "font.vga", lambda b: b[:17]),
    ("empty font.vga", "font.vga", b""),
    ("font.vga of its header alone", "font.vga", lambda b: b[:18]),
    ("empty broadway.fnt", "broadway.fnt", b""),
    ("longer tex.scr", "tex.scr", lambda b: b + b"\x07" * 100),
    ("folder in place of tex.scr", "tex.scr", "folder"),
    ("folder in place of tex.pal", "tex.pal", "folder"),
    ("folder in place of font.vga", "font.vga", "folder"),
    ("folder in place of broadway.fnt", "broadway.fnt", "folder"),
]


def group_failures(args):
    ours = our_files(args.assets)
    cases = []
    for name, file, change in FAILURE_CASES:
        files = dict(ours)
        files[file] = change(files[file]) if callable(change) else change
        cases.append(Case(name, files=files))
    expected = [run_native(args, case)[:2] for case in cases]
    # Where the two builds part on purpose: both fonts live in the near heap,
    # which holds about 46 KB, so a bigger font file finds it full.
    big = dict(ours, **{"broadway.fnt": bytes(50000)})
    cases.append(Case("broadway.fnt bigger than the near heap", files=big))
    expected.append((203, b"Runtime error 203 at 0003:0013.\r\n"))
    run_dos(args, cases)
    for case, (status, report) in zip(cases, expected):
        check((case.status, case.report) == (status, report),
              "%s: DOS gave %s %r, expected %s %r" % (case.name, case.status, case.report, status, report))
        vectors_restored(case)


def random_files(seed):
    rng = random.Random(seed)
    return {"tex.scr": bytes(rng.randrange(256) for _ in range(64000)),
            "tex.pal": bytes(rng.randrange(256) for _ in range(768)),
            "font.vga": bytes(rng.randrange(256) for _ in range(4114)),
            "broadway.fnt": None}


def group_screens(args):
    """Runs that end in graphics mode: the screen left is the native one."""
    ours = our_files(args.assets)
    cases = [Case("our data files, no font.vga", files=dict(ours, **{"font.vga": None})),
             Case("our data files", files=dict(ours, **{"broadway.fnt": None}))]
    cases += [Case("random data files %d" % seed, files=random_files(seed)) for seed in (1, 2)]
    shown = [1, 2, 2, 2]
    expected = [run_native(args, case) for case in cases]
    run_dos(args, cases)
    for case, screen, (status, _, screens) in zip(cases, shown, expected):
        check(status == 2 and case.status == 2, "%s: status %s, native %s" % (case.name, case.status, status))
        check(max(screens, default=0) == screen, "%s: native screens %s" % (case.name, sorted(screens)))
        if screen not in screens:
            continue
        pixels, palette = screens[screen]
        shot = case.after
        check(shot.mode == 0x13, "%s: mode %02Xh" % (case.name, shot.mode))
        differing = sum(a != b for a, b in zip(shot.video, pixels))
        check(shot.video == pixels, "%s: %d of 64000 pixels differ" % (case.name, differing))
        # The capture widens each 6-bit component c to (c << 2) | (c >> 4).
        check(shot.colours == bytes(c >> 2 for c in palette[:768]),
              "%s: the colour table differs" % case.name)
        vectors_restored(case)


def group_break(args):
    files = our_files(args.assets)
    cases = [
        Case("Ctrl-Break at the first wait", keys=(), files=files, break_at=1),
        Case("Ctrl-Break at the second wait", keys=(ENTER,), files=files, break_at=2),
        Case("Ctrl-Break at the last wait", keys=(ENTER, ENTER), files=files, break_at=3),
    ]
    run_dos(args, cases)
    for case in cases:
        check(case.after.keys == 0, "%s: %d keys left in the queue" % (case.name, case.after.keys))
    for case in cases[:2]:
        check(case.status == 255, "%s: status %s" % (case.name, case.status))
        check(case.after.mode == 0x13, "%s: mode %02Xh" % (case.name, case.after.mode))
        check(case.report == b"", "%s: standard output %r" % (case.name, case.report))
        vectors_restored(case)
    last = cases[2]
    check(last.status == 255, "%s: status %s" % (last.name, last.status))
    check(last.after.mode == 3, "%s: mode %02Xh" % (last.name, last.after.mode))
    check(last.after.rows[0].startswith(":) ") and last.after.rows[1].startswith("^C "),
          "%s: screen %r" % (last.name, last.after.rows[:2]))
    check((last.after.row, last.after.column) == (2, 0),
          "%s: cursor at %d,%d" % (last.name, last.after.row, last.after.column))
    vectors_restored(last)


GROUPS = {"full": group_full, "failures": group_failures, "screens": group_screens, "break": group_break}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("group", choices=sorted(GROUPS))
    parser.add_argument("--dosbox", required=True)
    parser.add_argument("--dos-build", required=True)
    parser.add_argument("--native", required=True)
    parser.add_argument("--assets", required=True)
    args = parser.parse_args()
    args.native = os.path.abspath(args.native)
    GROUPS[args.group](args)
    if failures:
        sys.exit("%d check(s) failed" % len(failures))
    print("ok")


if __name__ == "__main__":
    main()
