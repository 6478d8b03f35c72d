#!/bin/sh
# SPDX-License-Identifier: Zlib
# Makes the pictures of docs/render.md's colours with textfx-render itself:
#
#     sh tools/render_pictures.sh build/textfx-render [docs]
#
# The backdrop is tools/sunset.py's. Each picture is one run of the command
# as the manual gives it.
set -eu
render=$1
docs=${2:-$(dirname "$0")/../docs}
tools=$(dirname "$0")
consolefonts=/usr/share/consolefonts

/usr/bin/python3 "$tools/sunset.py" "$docs/render-sunset.png"
"$render" --scale 3 "Hola, mundo" -o "$docs/render-default.png"
"$render" -s bold -c '#ff8800' --scale 3 "Hola, mundo" -o "$docs/render-colour.png"
"$render" -s quad --gradient gold,orangered,purple --scale 2 "¡Hola!" -o "$docs/render-gradient.png"
"$render" --rainbow --scale 3 "Hola, mundo" -o "$docs/render-rainbow.png"
"$render" -s flat -c white --outline '#1040a0' --scale 3 "Hola, mundo" -o "$docs/render-outline.png"
"$render" -s quad -c white --outline '#1040a0':2 --scale 2 "Hola" -o "$docs/render-outline-2.png"
"$render" -s italic -c gold --outline black --shadow '#802000' --scale 3 "Hola, mundo" \
  -o "$docs/render-outline-shadow.png"
"$render" -c '#fff4d0' --outline '#301830' --backdrop "$docs/render-sunset.png" --at north-west --margin 12 \
  --scale 2 "Buenas noches" -o "$docs/render-backdrop.png"
if [ -r "$consolefonts/Lat15-Terminus32x16.psf.gz" ]; then
  "$render" -f "$consolefonts/Lat15-Terminus32x16.psf.gz" --scale 2 "Hola, mundo" -o "$docs/render-tall-font.png"
fi
