#!/usr/bin/python3
# SPDX-License-Identifier: Zlib
"""textfx-render's GIF and APNG files read back by Pillow, a decoder nobody
here wrote: every frame, composed as Pillow composes it (disposal,
transparency, rectangles), is the still picture `--frame N` makes of it,
pixel for pixel, and the file's frame count, delays and loop are those
asked for.

    animation_files.py TEXTFX_RENDER SCRATCH_FOLDER

Exits 77 (skipped) where Debian's python3-pil is not installed."""

import os
import subprocess
import sys

try:
    from PIL import Image
except ImportError:
    print("python3-pil is not installed")
    sys.exit(77)

RENDER, SCRATCH = sys.argv[1], sys.argv[2]
os.makedirs(SCRATCH, exist_ok=True)
ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")

# Each motion over settings that change what the file must hold: a
# transparent picture (frames that clear pixels need disposal), an opaque
# one (a spare entry for unchanged pixels), a backdrop and its palette,
# scaling, several lines, other styles.
CASES = [
    ["--animate", "cycle", "Hola, mundo"],
    ["--animate", "cycle", "--range", "32-55", "-s", "quad", "--background", "1", "Hola"],
    ["--animate", "cycle", "-s", "flat", "--fps", "7", "--once", "ab"],
    ["--animate", "typewriter", "--cursor", "_", "--scale", "2", "Hola,\nmundo"],
    ["--animate", "typewriter", "-s", "centred", "--backdrop", os.path.join(ASSETS, "tex.scr"),
     "--palette", os.path.join(ASSETS, "tex.pal"), "--seconds", "1.5", "una\nlinea"],
    ["--animate", "wave", "-s", "italic", "--margin", "2", "Hola, mundo"],
    ["--animate", "wave", "--wave-by", "glyph", "--amplitude", "9", "--frames", "13", "-s", "bold",
     "--background", "0", "ondas"],
    ["--animate", "rainbow", "-s", "quad", "Arco"],
    ["--animate", "rainbow", "--range", "100-123", "--background", "7", "--scale", "2", "iris"],
    # The colour options, drawn in RGBA and indexed frame by frame.
    ["--animate", "wave", "--outline", "red", "-s", "mirrored", "borde"],
    ["--animate", "typewriter", "--gradient", "gold,purple", "--cursor", "#", "a b"],
    ["--animate", "rainbow", "--outline", "#000:2", "-s", "dotted", "arco"],
]


def pixels(image):
    """RGBA pixels, every fully transparent one the same."""
    return [p if p[3] else (0, 0, 0, 0) for p in image.convert("RGBA").getdata()]


def run(arguments):
    done = subprocess.run([RENDER] + arguments, capture_output=True)
    if done.returncode != 0:
        raise SystemExit(f"{arguments}: status {done.returncode}: {done.stderr.decode()}")


def expected_frames(arguments):
    """The frames, fps and loop the options ask for."""
    fps = int(arguments[arguments.index("--fps") + 1]) if "--fps" in arguments else None
    return fps, "--once" not in arguments


failures = 0
for case in CASES:
    for form in ("gif", "apng"):
        name = os.path.join(SCRATCH, "animation." + form)
        run(case + ["-E", form, "-o", name])
        image = Image.open(name)
        frames = image.n_frames
        fps, loop = expected_frames(case)
        durations = []
        for n in range(frames):
            image.seek(n)
            durations.append(image.info.get("duration"))
            got = pixels(image)
            still = os.path.join(SCRATCH, "still.png")
            run(case + ["--frame", str(n), "-o", still])
            want = Image.open(still)
            if image.size != want.size or got != pixels(want):
                differ = sum(1 for a, b in zip(got, pixels(want)) if a != b)
                print(f"{form} {case}: frame {n} differs from the still in {differ} pixels")
                failures += 1
        # A file that loops says so; one that plays once has no loop count
        # (GIF) or plays once (APNG).
        if form == "gif":
            looped = "loop" in image.info
        else:
            looped = image.info.get("loop") == 0
        if looped != loop:
            print(f"{form} {case}: loop {image.info.get('loop')}, asked {loop}")
            failures += 1
        if fps:
            total = sum(durations)
            if abs(total - 1000.0 * frames / fps) > 10:
                print(f"{form} {case}: {frames} frames last {total} ms at {fps} fps")
                failures += 1
        if frames < 2:
            print(f"{form} {case}: {frames} frames")
            failures += 1
sys.exit(1 if failures else 0)
