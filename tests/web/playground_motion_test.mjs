// SPDX-License-Identifier: Zlib
// The playground's animations in the browser, against the native
// textfx-render: with a motion chosen the picture moves by itself; Download
// GIF and Download APNG give the bytes of textfx-render --animate with the
// same options; and the browser plays those files, their pixels changing
// as they run.
//
//   node playground_motion_test.mjs
//
// Environment: TEXTFX_RENDER the native textfx-render, TEXTFX_WEB_DIR the
// web build's folder, CHROMIUM the browser.

import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { canvasRgba, kPageFiles, kPlaygroundFiles, makeServedRoot, newPage, requireBrowser, serveForTests,
         skip } from './harness.mjs';

const render = process.env.TEXTFX_RENDER;
if (!render) skip('TEXTFX_RENDER must be set');
const engine = requireBrowser(kPlaygroundFiles);
const root = makeServedRoot([...kPageFiles, ...kPlaygroundFiles]);
const web = serveForTests(root, engine);

// The playground's picture of a case, and textfx-render's options for it.
const kCases = [
  { motion: 'wave', hash: { text: 'Ondas', style: 'shadowed', colour: 24, scale: 2 },
    options: ['-s', 'shadowed', '-c', '24', '--scale', '2'] },
  { motion: 'typewriter', hash: { text: 'Hola,\nmundo', style: 'bold', colour: 28, scale: 1, background: 7 },
    options: ['-s', 'bold', '-c', '28', '--scale', '1', '--background', '7'] },
  { motion: 'rainbow', hash: { text: 'Arco', style: 'quad', colour: 22, scale: 1 },
    options: ['-s', 'quad', '-c', '22', '--scale', '1'] },
];

function commandFile(c, encoding) {
  const output = path.join(root, `${c.motion}.${encoding}`);
  const args = ['--animate', c.motion, ...c.options, '--align', 'left', '-E', encoding, '-o', output, c.hash.text];
  const result = spawnSync(render, args);
  assert.equal(result.status, 0, `textfx-render ${args.join(' ')}: ${result.stderr}`);
  return output;
}

async function openWithMotion(c) {
  const page = await newPage(web.browser, { viewport: { width: 1280, height: 800 }, acceptDownloads: true });
  const hash = new URLSearchParams({ align: 'left', background: 'none', wrap: 'none', ...c.hash });
  await page.goto(`${web.origin}/playground.html#${hash}`);
  await page.waitForFunction(() => Number(document.body.dataset.renders) >= 1);
  await page.selectOption('#motion', c.motion);
  return page;
}

async function download(page, button) {
  const [file] = await Promise.all([page.waitForEvent('download'), page.click(button)]);
  return fs.readFileSync(await file.path());
}

for (const c of kCases) {
  test(`${c.motion}: the picture moves, and the files are textfx-render's`, async () => {
    const page = await openWithMotion(c);
    await page.waitForFunction(() => Number(document.body.dataset.frames) >= 1);
    const first = await canvasRgba(page, 'picture');
    const shown = await page.evaluate(() => Number(document.body.dataset.frames));
    await page.waitForFunction((n) => Number(document.body.dataset.frames) >= n + 2, shown);
    const later = await canvasRgba(page, 'picture');
    assert.equal(later.width, first.width);
    assert.ok(!later.rgba.equals(first.rgba), 'the picture does not move');
    assert.ok((await download(page, '#download-gif')).equals(fs.readFileSync(commandFile(c, 'gif'))),
              'Download GIF gives other bytes than textfx-render -E gif');
    assert.ok((await download(page, '#download-apng')).equals(fs.readFileSync(commandFile(c, 'apng'))),
              'Download APNG gives other bytes than textfx-render -E apng');
    assert.deepEqual(page.problems, []);
    await page.close();
  });
}

// The command's files in an <img>: the browser decodes and plays them,
// so that screenshots of it differ while it runs (a canvas would only
// ever draw an animation's first frame).
test('the browser plays the command\'s GIF and APNG', async () => {
  const page = await newPage(web.browser);
  await page.goto(`${web.origin}/playground.html`);
  for (const c of kCases) {
    for (const encoding of ['gif', 'apng']) {
      const name = path.basename(commandFile(c, encoding));
      await page.evaluate(async (name) => {
        document.body.replaceChildren();
        const image = new Image();
        image.id = 'played';
        image.src = name;
        document.body.appendChild(image);
        await image.decode();
      }, name);
      const image = page.locator('#played');
      const start = await image.screenshot();
      let changed = false;
      for (let i = 0; i < 20 && !changed; ++i) {
        await page.waitForTimeout(50);
        changed = !(await image.screenshot()).equals(start);
      }
      assert.ok(changed, `${name} does not play`);
    }
  }
  await page.close();
});
