#!/bin/sh
# SPDX-License-Identifier: Zlib
# Photographs the half-block resamplings in a real terminal: each frame
# terminal_bench --write-resamplings=FOLDER wrote is shown in kitty (which
# draws block and quadrant glyphs itself) under a private Xvfb, at its own
# size in cells, and saved as FOLDER/NAME.png. Needs Xvfb, kitty, xwd and
# ImageMagick's convert.
set -eu
folder=$1
exec 3>"$folder/display"
Xvfb -displayfd 3 -screen 0 2400x1400x24 -nolisten tcp 2>/dev/null &
server=$!
trap 'kill $server' EXIT
while [ ! -s "$folder/display" ]; do sleep 0.1; done
export DISPLAY=":$(cat "$folder/display")" LIBGL_ALWAYS_SOFTWARE=1
for frame in "$folder"/*.txt; do
  name=$(basename "$frame" .txt)
  columns=${name%%x*}
  rows=${name#*x}
  rows=${rows%%-*}
  kitty --config NONE -o font_size=11 -o initial_window_width="${columns}c" -o initial_window_height="${rows}c" \
    -o remember_window_size=no -o window_padding_width=0 sh -c "cat '$frame'; sleep 4" &
  terminal=$!
  sleep 2.5
  xwd -silent -root | convert xwd:- -trim +repage "$folder/$name.png"
  kill $terminal 2>/dev/null || true
  wait $terminal 2>/dev/null || true
done
