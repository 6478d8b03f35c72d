# SPDX-License-Identifier: Zlib
"""The Python module against textfx-render, which nobody here reimplemented:
the same PNG bytes for the same settings, Pillow's reading of them, Debian's
fonts, the refusals; then the module as cmake --install and pip install
put it in place."""

import io
import os
import shutil
import subprocess
import sys

import pytest

import textfx

RENDER = os.environ.get("TEXTFX_RENDER")
TERMINUS = "/usr/share/consolefonts/Lat15-Terminus16.psf.gz"


def command_png(arguments, text):
    if not RENDER:
        pytest.skip("TEXTFX_RENDER names no textfx-render")
    run = subprocess.run([RENDER, "-E", "png", *arguments, text], capture_output=True, check=True)
    return run.stdout


SETTINGS = [
    ({}, []),
    ({"style": "centred-italic", "font": "broadway"}, ["-s", "centred-italic", "-f", "broadway"]),
    ({"style": "quad", "colour": 200, "margin": 3, "scale": 2},
     ["-s", "quad", "-c", "200", "--margin", "3", "--scale", "2"]),
    ({"style": "flat", "background": 7, "width": 40, "align": "right"},
     ["-s", "flat", "--background", "7", "-w", "40", "--align", "right"]),
    ({"style": "mirrored", "palette": "vga", "color": 40}, ["-s", "mirrored", "--palette", "vga", "-c", "40"]),
    ({"style": "bold-centred", "font": TERMINUS}, ["-s", "bold-centred", "-f", TERMINUS]),
]


@pytest.mark.parametrize("settings, arguments", SETTINGS, ids=[" ".join(a) or "defaults" for _, a in SETTINGS])
def test_png_is_the_commands(settings, arguments):
    if settings.get("font") == TERMINUS and not os.path.exists(TERMINUS):
        pytest.skip("no Terminus (console-setup-linux)")
    text = "¡Hola, mundo!\ndos líneas"
    assert textfx.png(text, **settings) == command_png(arguments, text)


def test_pillow_reads_the_picture_back():
    pil = pytest.importorskip("PIL.Image")
    image = textfx.render("Hola", style="shadowed", scale=2)
    assert image.mode == "P" and image.size == (64, 22)
    data = textfx.png("Hola", style="shadowed", scale=2)
    again = pil.open(io.BytesIO(data))
    assert list(image.getdata()) == list(again.getdata())
    assert image.getpalette() == again.getpalette()
    # Saved by Pillow and read again, the indices and palette survive.
    saved = io.BytesIO()
    image.save(saved, format="PNG")
    round_trip = pil.open(io.BytesIO(saved.getvalue()))
    assert list(round_trip.getdata()) == list(image.getdata())
    assert round_trip.getpalette()[:768] == image.getpalette()[:768]
    # In colour: each pixel is its index's palette entry, the transparent
    # index see-through.
    rgba = textfx.render("Hola", style="shadowed", scale=2, mode="RGBA")
    palette = image.getpalette()
    transparent = image.info.get("transparency")
    for index, colour in zip(image.getdata(), rgba.getdata()):
        if isinstance(transparent, int) and index == transparent:
            assert colour[3] == 0
        else:
            assert colour[:3] == tuple(palette[3 * index:3 * index + 3])


def test_fonts_from_a_path_bytes_or_a_name():
    vga = textfx.Font("vga")
    assert (vga.width, vga.height) == (8, 16)
    if os.path.exists(TERMINUS):
        with open(TERMINUS, "rb") as file:
            packed = file.read()
        from_path, from_bytes = textfx.Font(TERMINUS), textfx.Font(packed)
        assert (from_path.width, from_path.height) == (8, 16)
        assert textfx.png("ab", font=from_path) == textfx.png("ab", font=from_bytes)


@pytest.mark.parametrize("call, words", [
    (lambda: textfx.Font(b"not a font"), "not a font format textfx reads"),
    (lambda: textfx.Font("/nonexistent/font.psf"), "No such file"),
    (lambda: textfx.png("a", style="wobbly"), "no style 'wobbly'"),
    (lambda: textfx.png("a", scale=0), "--scale takes a whole number from 1 to 64, not '0'"),
    (lambda: textfx.png("a", colour=256), "--colour takes a whole number from 0 to 255"),
    (lambda: textfx.png("a", align="middle"), "align takes left, centre or right"),
    (lambda: textfx.png("a", palette=b"short"), "palette"),
])
def test_refusals_carry_the_reason(call, words):
    with pytest.raises(textfx.Error) as raised:
        call()
    assert words in str(raised.value)


def installed_module_run(site, code, environment=None):
    """python3 -c code with the module from site alone."""
    env = {k: v for k, v in os.environ.items() if k not in ("TEXTFX_LIBRARY", "PYTHONPATH")}
    env.update({"PYTHONPATH": site, "PYTHONDONTWRITEBYTECODE": "1"}, **(environment or {}))
    return subprocess.run([sys.executable, "-c", code], capture_output=True, env=env, cwd=site)


@pytest.fixture
def scratch():
    folder = os.environ.get("TEXTFX_SCRATCH")
    build = os.environ.get("TEXTFX_BUILD_DIR")
    if not folder or not build:
        pytest.skip("TEXTFX_SCRATCH and TEXTFX_BUILD_DIR name no build")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    yield folder, build
    shutil.rmtree(folder, ignore_errors=True)


def test_cmake_install_puts_it_in_site_packages(scratch):
    folder, build = scratch
    prefix = os.path.join(folder, "prefix")
    for component in ("library", "python"):
        subprocess.run(["cmake", "--install", build, "--prefix", prefix, "--component", component],
                       check=True, capture_output=True)
    site = os.path.join(prefix, "lib", f"python{sys.version_info[0]}.{sys.version_info[1]}", "dist-packages")
    pil = pytest.importorskip("PIL.Image")
    run = installed_module_run(site, "import textfx; textfx.render('Hola', style='shadowed').save('x.png');"
                                     "print(textfx.version)")
    assert run.returncode == 0, run.stderr
    saved = pil.open(os.path.join(site, "x.png"))
    command = pil.open(io.BytesIO(command_png([], "Hola")))
    assert list(saved.getdata()) == list(command.getdata())
    assert saved.getpalette() == command.getpalette()
    assert run.stdout.decode().strip() == textfx.version


def test_pip_installs_the_checkout_with_nothing_downloaded(scratch):
    folder, _ = scratch
    source = os.environ["TEXTFX_SOURCE_DIR"]
    # A copy, so that the build leaves nothing in the checkout.
    checkout = os.path.join(folder, "checkout")
    shutil.copytree(os.path.join(source, "python"), os.path.join(checkout, "python"),
                    ignore=shutil.ignore_patterns("__pycache__", "build", "*.egg-info"))
    shutil.copy(os.path.join(source, "CMakeLists.txt"), checkout)
    target = os.path.join(folder, "site")
    pip = subprocess.run([sys.executable, "-m", "pip", "install", "--no-index", "--no-cache-dir", "--quiet",
                          "--target", target, os.path.join(checkout, "python")], capture_output=True, text=True)
    assert pip.returncode == 0, pip.stderr
    run = installed_module_run(target, "import sys, textfx; sys.stdout.buffer.write(textfx.png('Hola'))",
                               {"TEXTFX_LIBRARY": os.environ["TEXTFX_LIBRARY"]})
    assert run.returncode == 0, run.stderr
    assert run.stdout == command_png([], "Hola")
    assert os.path.isdir(os.path.join(target, f"textfx-{textfx.version}.dist-info"))
