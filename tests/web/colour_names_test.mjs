// SPDX-License-Identifier: Zlib
// The colours textfx-render takes by name are CSS's: each name the library
// knows (read from its table in library/colour.cpp), drawn by the command
// as one colour, is the colour the browser's own CSS gives that name, and
// the names it refuses the browser refuses too.
//
//   node colour_names_test.mjs names
//
// Environment: TEXTFX_RENDER the command, TEXTFX_SOURCE_DIR the sources.

import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { decodeIndexedPng } from './png.mjs';
import { launchBrowser, newPage, requireBrowser, skip } from './harness.mjs';

const render = process.env.TEXTFX_RENDER;
const source = process.env.TEXTFX_SOURCE_DIR;
if (!render || !source) skip('TEXTFX_RENDER and TEXTFX_SOURCE_DIR must be set');
const engine = requireBrowser([]);

const table = fs.readFileSync(path.join(source, 'library', 'colour.cpp'), 'utf8');
const names = [...table.matchAll(/\{"([a-z]+)", 0x[0-9a-f]{6}\}/g)].map((m) => m[1]);

// The one opaque colour of -s flat -c NAME's PNG as "rgb(r, g, b)", or the
// command's status where it refuses the name.
function drawn(name) {
  const result = spawnSync(render, ['-s', 'flat', '-c', name, '-o', '-', 'I']);
  if (result.status != 0) return result.status;
  const png = decodeIndexedPng(result.stdout);
  const seen = new Set();
  for (let i = 0; i < png.width * png.height; ++i) {
    if (png.alpha[i]) seen.add(`rgb(${png.rgb[3 * i]}, ${png.rgb[3 * i + 1]}, ${png.rgb[3 * i + 2]})`);
  }
  assert.equal(seen.size, 1, name);
  return [...seen][0];
}

test('CSS names as the browser reads them', async () => {
  assert.ok(names.length >= 147, `only ${names.length} names found in the table`);
  const browser = await launchBrowser(engine);
  const page = await newPage(browser);
  const read = await page.evaluate((names) => names.map((name) => {
    const probe = document.createElement('div');
    probe.style.color = 'rgb(1, 2, 3)';
    probe.style.color = name;
    document.body.append(probe);
    const colour = getComputedStyle(probe).color;
    probe.remove();
    return colour;
  }), [...names, 'DarkOrchid', 'grey', 'reds', 'dark-orchid']);
  await browser.close();
  names.forEach((name, i) => assert.equal(drawn(name), read[i], name));
  // Any case, as CSS's; a name CSS lacks is refused (status 1) where the
  // browser keeps the colour it had.
  assert.equal(drawn('DarkOrchid'), read[names.length]);
  assert.equal(drawn('grey'), read[names.length + 1]);
  for (const [i, name] of [[2, 'reds'], [3, 'dark-orchid']]) {
    assert.equal(read[names.length + i], 'rgb(1, 2, 3)', name);
    assert.equal(drawn(name), 1, name);
  }
});
