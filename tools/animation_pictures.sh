#!/bin/sh
# SPDX-License-Identifier: Zlib
# The docs' animations, one of each motion, made by textfx-render itself:
#   tools/animation_pictures.sh build/textfx-render docs
set -eu
render=$1
folder=$2
"$render" --animate cycle -s quad "Hola, mundo" -E gif -o "$folder/animation-cycle.gif"
"$render" --animate typewriter --cursor _ --scale 2 "Hola, mundo" -E gif -o "$folder/animation-typewriter.gif"
"$render" --animate wave --scale 2 "Hola, mundo" -E gif -o "$folder/animation-wave.gif"
"$render" --animate rainbow -s bold --scale 2 "Hola, mundo" -E gif -o "$folder/animation-rainbow.gif"
