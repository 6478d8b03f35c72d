// SPDX-License-Identifier: Zlib
// How long the playground takes from a key stroke in its text box to the
// redrawn picture, for a 200-character line at scale 4: each stroke (a
// Backspace, then a letter, in turn) is timed in the page from the input
// event's time stamp to the end of the redraw, and to the animation frame
// that shows it. Prints the medians and 95th percentiles per style.
//
//   node playground_bench.mjs [STROKES]   (default 200)
//
// Environment: TEXTFX_WEB_DIR the web build's folder, CHROMIUM the browser.

import { kPlaygroundFiles, launchBrowser, makeServedRoot, newPage, requireBrowser, startServer } from './harness.mjs';
import fs from 'node:fs';

const strokes = Number(process.argv[2] || 200);
const engine = requireBrowser(kPlaygroundFiles);
const root = makeServedRoot(kPlaygroundFiles);
const server = await startServer(root);
const browser = await launchBrowser(engine);

const quantile = (values, q) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
};

const text = 'El veloz murciélago hindú comía feliz cardillo y kiwi. '.repeat(4).slice(0, 200);
for (const style of ['shadowed', 'quad', 'italic']) {
  const page = await newPage(browser, { viewport: { width: 1280, height: 800 } });
  const hash = new URLSearchParams({ text, style, scale: 4 });
  await page.goto(`${server.origin}/playground.html#${hash}`);
  await page.waitForFunction(() => Number(document.body.dataset.renders) >= 1);
  await page.evaluate(() => {
    window.timings = { drawn: [], shown: [] };
    window.addEventListener('input', (event) => {
      const start = event.timeStamp;
      window.timings.drawn.push(performance.now() - start);
      requestAnimationFrame(() => window.timings.shown.push(performance.now() - start));
    });
  });
  await page.focus('#text');
  await page.keyboard.press('End');
  for (let i = 0; i < strokes; ++i) await page.keyboard.press(i % 2 ? 'x' : 'Backspace');
  await page.waitForFunction((n) => window.timings.shown.length >= n, strokes);
  const { drawn, shown } = await page.evaluate(() => window.timings);
  const size = await page.evaluate(() => [document.getElementById('picture').width, document.getElementById('picture').height]);
  console.log(`${style}, ${size[0]}x${size[1]} pixels, ${strokes} strokes: redrawn after ` +
              `${quantile(drawn, 0.5).toFixed(2)} ms (95 %: ${quantile(drawn, 0.95).toFixed(2)}), shown after ` +
              `${quantile(shown, 0.5).toFixed(2)} ms (95 %: ${quantile(shown, 0.95).toFixed(2)})`);
  await page.close();
}

await browser.close();
await server.close();
fs.rmSync(root, { recursive: true, force: true });
