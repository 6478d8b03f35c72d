#!/bin/sh
# SPDX-License-Identifier: Zlib
# Our GIF animations beside the peers' of the same frames: animation_bench
# --write-frames writes each motion's GIF (the command's bytes) and its
# frames as PNG files; gifsicle -O3 optimises our file, and ImageMagick
# makes a GIF of the PNG frames, as it is and with -layers Optimize.
# Prints the bytes a frame of each. Run with the bench binary as $1.
set -eu
bench=$1
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
"$bench" --write-frames="$folder" >"$folder/frames.txt"
per() { echo $(( $(stat -c %s "$1") / $2 )); }
printf '%-11s %7s %8s %14s %12s %20s\n' motion frames ours "gifsicle -O3" ImageMagick "ImageMagick -layers"
while read -r motion frames; do
  gifsicle -O3 "$folder/$motion.gif" -o "$folder/$motion-gifsicle.gif"
  # The frames in order, at the command's rate (the cycle's 12 a second is
  # 8.33 hundredths; ImageMagick takes whole ones).
  list=$(i=0; while [ $i -lt "$frames" ]; do printf '%s ' "$folder/$motion-$i.png"; i=$((i + 1)); done)
  # shellcheck disable=SC2086
  convert -delay 8 -dispose background -loop 0 $list "$folder/$motion-im.gif"
  # shellcheck disable=SC2086
  convert -delay 8 -dispose background -loop 0 $list -layers Optimize "$folder/$motion-im-opt.gif"
  printf '%-11s %7d %8d %14d %12d %20d\n' "$motion" "$frames" "$(per "$folder/$motion.gif" "$frames")" \
    "$(per "$folder/$motion-gifsicle.gif" "$frames")" "$(per "$folder/$motion-im.gif" "$frames")" \
    "$(per "$folder/$motion-im-opt.gif" "$frames")"
done <"$folder/frames.txt"
