// SPDX-License-Identifier: Zlib
#pragma once

// xterm's 256-colour table, and the one rule by which a colour becomes one
// of its numbers, for every encoder that sends 256- or 16-colour codes
// (cells, ANSI text): the nearest by the squared distance of the 8-bit sRGB
// components, the lowest number where two are as near. Measured on the
// numbers themselves, as the eye judges steps of lightness, a dark colour
// keeps its hue where one is near; linear light would make most dark
// colours grey.

#include <stdint.h>

// Colour n of xterm's default table as 0xRRGGBB: 0-7 normal and 8-15
// bright, the 6x6x6 cube (16-231, levels 0, 95, 135, 175, 215, 255) and the
// 24 greys (232-255, 8 to 238).
uint32_t Xterm256Colour(uint8_t n);

// The nearest of the cube and the greys (16-255) to 0xRRGGBB: the colours
// every 256-colour terminal sets alike (0-15 are the user's). GNU screen
// 4.9 turns 24-bit codes into random 16-colour ones; these it keeps.
uint8_t NearestXterm256(uint32_t rgb);

// The nearest of the 16 (0-15) to 0xRRGGBB, for SGR 30-37, 90-97 (and
// 40-47, 100-107).
uint8_t NearestXterm16(uint32_t rgb);
