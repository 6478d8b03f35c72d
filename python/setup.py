# SPDX-License-Identifier: Zlib
"""The textfx module for pip: `pip install ./python` from the checkout,
with the setuptools Debian has and nothing downloaded (there is no
pyproject.toml, so pip builds in this environment, not an isolated one).
The module needs the library libtextfx.so.1 at run time: the Debian package
libtextfx1, or `cmake --install` of the project."""

import os
import re

from setuptools import setup

HERE = os.path.dirname(os.path.abspath(__file__))


def project_version():
    """The project's one version, from its CMakeLists.txt."""
    with open(os.path.join(HERE, "..", "CMakeLists.txt"), encoding="utf-8") as file:
        return re.search(r"project\(textfx VERSION ([0-9.]+)", file.read()).group(1)


setup(
    name="textfx",
    version=project_version(),
    description="Bitmap text in the textfx demo's ten styles, as PNG files or Pillow images",
    license="Zlib",
    packages=["textfx"],
    python_requires=">=3.9",
    extras_require={"pillow": ["Pillow"]},
)
