# SPDX-License-Identifier: Zlib
"""Where libtextfx is, and the project's version.

The library is, in this order: the file TEXTFX_LIBRARY names; the one
`cmake --install` put in place beside this module (its path recorded in
_install.py, relative to it); else libtextfx.so.1 as the dynamic loader
finds it (the Debian package libtextfx1)."""

import ctypes
import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))

try:
    from . import _install
except ImportError:
    _install = None


def _version():
    if _install is not None:
        return _install.VERSION
    try:
        from importlib.metadata import version
        return version("textfx")
    except Exception:
        pass
    # A checkout: the project's one version, in its CMakeLists.txt.
    try:
        with open(os.path.join(HERE, "..", "..", "CMakeLists.txt"), encoding="utf-8") as file:
            return re.search(r"project\(textfx VERSION ([0-9.]+)", file.read()).group(1)
    except (OSError, AttributeError):
        return "unknown"


VERSION = _version()


def load():
    path = os.environ.get("TEXTFX_LIBRARY")
    if not path and _install is not None and _install.LIBRARY:
        installed = os.path.normpath(os.path.join(HERE, _install.LIBRARY))
        if os.path.exists(installed):
            path = installed
    try:
        return ctypes.CDLL(path or "libtextfx.so.1")
    except OSError as error:
        raise ImportError(f"textfx needs the library libtextfx.so.1 (Debian package libtextfx1, or "
                          f"cmake --install of the project; TEXTFX_LIBRARY names another): {error}") from None
