#!/bin/sh
# SPDX-License-Identifier: Zlib
# Our sixel pictures beside img2sixel's (libsixel-bin) of the same pixels:
# terminal_bench --write-sixels writes each screen at 320x240 to 1280x960 as
# our encoding and as a PPM, which ImageMagick makes an indexed PNG for
# img2sixel. Prints the bytes of each and the colours each one keeps.
# Run from assets/ (the demo's screens) with the bench binary as $1.
set -eu
bench=$1
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
"$bench" --write-sixels="$folder" >/dev/null
registers() { grep -ao '#[0-9]*;2;' "$1" | wc -l; }
printf '%-18s %10s %10s %12s %10s %12s\n' picture ours registers img2sixel registers "-E size"
for ours in "$folder"/*.six; do
  name=$(basename "$ours" .six)
  convert "$folder/$name.ppm" "PNG8:$folder/$name.png"
  img2sixel "$folder/$name.png" >"$folder/$name.peer"
  img2sixel -E size "$folder/$name.png" >"$folder/$name.small"
  printf '%-18s %10d %10d %12d %10d %12d\n' "$name" "$(stat -c %s "$ours")" "$(registers "$ours")" \
    "$(stat -c %s "$folder/$name.peer")" "$(registers "$folder/$name.peer")" "$(stat -c %s "$folder/$name.small")"
done
