# SPDX-License-Identifier: Zlib
"""Writing the generators' outputs."""

import os


def write_files(folder, files):
    """Writes each of files, a dict of name to bytes, into folder, making the
    folder if it is missing."""
    os.makedirs(folder, exist_ok=True)
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as file:
            file.write(data)
