// SPDX-License-Identifier: Zlib
// The npm package imported by a page, as a browser without a bundler takes
// it: an ES module served with the page's own policy, its .wasm fetched
// from beside it and nothing else; the PNG it makes is textfx-render's
// (every chunk, and the rows its deflate stream holds).
//
// Environment: TEXTFX_NPM_PACKAGE the packed package's folder, TEXTFX_RENDER
// the native textfx-render, CHROMIUM or FIREFOX the browser.

import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import zlib from 'node:zlib';
import { newPage, requireBrowser, serveForTests, skip } from './harness.mjs';

const packageDir = process.env.TEXTFX_NPM_PACKAGE;
const render = process.env.TEXTFX_RENDER;
if (!packageDir || !render) skip('TEXTFX_NPM_PACKAGE and TEXTFX_RENDER must be set');
if (!fs.existsSync(path.join(packageDir, 'textfx-wasm.wasm'))) skip(`no npm package in ${packageDir}`);
const engine = requireBrowser([]);

const root = fs.mkdtempSync(path.join(os.tmpdir(), 'textfx-npm-page-'));
fs.symlinkSync(path.resolve(packageDir), path.join(root, 'textfx'));
fs.writeFileSync(path.join(root, 'index.html'),
  '<!doctype html><html lang="en"><title>textfx</title><script type="module" src="page.mjs"></script></html>\n');
// The icon Chromium asks every page for.
fs.writeFileSync(path.join(root, 'favicon.ico'), '');
fs.writeFileSync(path.join(root, 'page.mjs'), `import { png, styles } from './textfx/index.js';
const bytes = png('¡Hola!', { style: 'centred-italic', scale: 2 });
window.result = { styles, png: Array.from(bytes) };
`);
const web = serveForTests(root, engine);

function chunks(file) {
  const out = [], data = [];
  for (let at = 8; at < file.length;) {
    const length = file.readUInt32BE(at);
    const type = file.toString('latin1', at + 4, at + 8);
    if (type === 'IDAT') data.push(file.subarray(at + 8, at + 8 + length));
    else out.push(`${type} ${file.subarray(at + 8, at + 8 + length).toString('hex')}`);
    at += 12 + length;
  }
  return [...out, `rows ${zlib.inflateSync(Buffer.concat(data)).toString('hex')}`];
}

test('a page imports the package and draws textfx-render\'s picture', async () => {
  const page = await newPage(web.browser);
  await page.goto(`${web.origin}/index.html`);
  await page.waitForFunction(() => window.result, null, { timeout: 30000 });
  const result = await page.evaluate(() => window.result);
  const expected = spawnSync(render, ['-E', 'png', '-s', 'centred-italic', '--scale', '2', '¡Hola!']).stdout;
  assert.deepEqual(chunks(Buffer.from(result.png)), chunks(expected));
  assert.equal(result.styles.length, 10);
  assert.deepEqual(page.problems, []);
  const asked = page.requests.map((url) => new URL(url).pathname).filter((name) => name !== '/favicon.ico').sort();
  assert.deepEqual(asked, ['/index.html', '/page.mjs', '/textfx/index.js', '/textfx/textfx-wasm.mjs',
                           '/textfx/textfx-wasm.wasm']);
  await page.close();
});
