// SPDX-License-Identifier: Zlib
// Reads indexed PNGs, the screenshots the native build captures and the
// pictures textfx-render writes: 1, 2, 4 or 8 bits a pixel, any filter, a
// tRNS chunk or none, without interlacing. Returns { width, height, rgb,
// alpha }: 3 bytes a pixel, and 1 (0 for transparent, else 255).

import zlib from 'node:zlib';

function paeth(a, b, c) {
  const p = a + b - c;
  const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

export function decodeIndexedPng(file) {
  if (file.toString('latin1', 1, 4) !== 'PNG') throw new Error('not a PNG');
  let width = 0, height = 0, depth = 8, palette = null, transparency = Buffer.alloc(0);
  const data = [];
  for (let at = 8; at < file.length;) {
    const length = file.readUInt32BE(at);
    const type = file.toString('latin1', at + 4, at + 8);
    const body = file.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      depth = body[8];
      if (body[9] !== 3 || body[12] !== 0) throw new Error('not an indexed PNG without interlacing');
    } else if (type === 'PLTE') {
      palette = body;
    } else if (type === 'tRNS') {
      transparency = body;
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const rowBytes = Math.ceil(width * depth / 8);
  const packed = Buffer.alloc(rowBytes * height);
  // Filters work on bytes, one byte back at depths below 8.
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (rowBytes + 1)];
    const line = raw.subarray(y * (rowBytes + 1) + 1, (y + 1) * (rowBytes + 1));
    const row = packed.subarray(y * rowBytes, (y + 1) * rowBytes);
    const above = y > 0 ? packed.subarray((y - 1) * rowBytes, y * rowBytes) : Buffer.alloc(rowBytes);
    for (let x = 0; x < rowBytes; ++x) {
      const a = x > 0 ? row[x - 1] : 0, b = above[x], c = x > 0 ? above[x - 1] : 0;
      const predictor = [0, a, b, (a + b) >> 1, paeth(a, b, c)][filter];
      row[x] = (line[x] + predictor) & 0xFF;
    }
  }
  const rgb = Buffer.alloc(width * height * 3);
  const alpha = Buffer.alloc(width * height);
  const perByte = 8 / depth;
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const byte = packed[y * rowBytes + Math.floor(x / perByte)];
      const index = (byte >> (8 - depth * (x % perByte + 1))) & ((1 << depth) - 1);
      const i = y * width + x;
      palette.copy(rgb, 3 * i, 3 * index, 3 * index + 3);
      alpha[i] = index < transparency.length ? transparency[index] : 255;
    }
  }
  return { width, height, rgb, alpha };
}
