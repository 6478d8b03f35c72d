# SPDX-License-Identifier: Zlib
"""Runs pytest with its arguments, or says it is missing and exits 77,
which CTest takes as skipped (Debian's python3-pytest, python3-pil)."""

import sys

try:
    import pytest
except ImportError:
    print("skipped: no pytest for this python3 (python3-pytest)")
    sys.exit(77)
sys.exit(pytest.main(sys.argv[1:]))
