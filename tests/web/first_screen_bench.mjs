// SPDX-License-Identifier: Zlib
// When the demo page's first screen shows: loads the page LOADS times from
// each folder given, in turn, under the page's content security policy, and
// prints for each the median and quartiles of the first screen's time after
// the load event and after navigation starts (the page's "first-screen"
// mark, made in the animation frame that shows it).
//
//   node first_screen_bench.mjs LOADS FOLDER...   (folders of web builds)
//
// Environment: CHROMIUM the browser.

import { launchBrowser, newPage, requireBrowser, startServer } from './harness.mjs';

const loads = Number(process.argv[2]);
const folders = process.argv.slice(3);
if (!(loads > 0) || folders.length === 0) {
  console.error('usage: node first_screen_bench.mjs LOADS FOLDER...');
  process.exit(2);
}
const engine = requireBrowser([]);
const servers = await Promise.all(folders.map((folder) => startServer(folder)));
const browser = await launchBrowser(engine);

const times = folders.map(() => ({ afterLoad: [], afterStart: [] }));
for (let n = 0; n < loads; ++n) {
  for (let i = 0; i < folders.length; ++i) {
    const page = await newPage(browser);
    await page.goto(`${servers[i].origin}/index.html`);
    await page.waitForFunction(() => Number(document.body.dataset.screens) >= 1);
    const { shown, load } = await page.evaluate(() => ({
      shown: performance.getEntriesByName('first-screen')[0].startTime,
      load: performance.getEntriesByType('navigation')[0].loadEventEnd,
    }));
    times[i].afterLoad.push(shown - load);
    times[i].afterStart.push(shown);
    await page.close();
  }
}

const quantile = (values, q) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(q * values.length))];
const spread = (values) => `${quantile(values, 0.5).toFixed(1)} ms (quartiles ${quantile(values, 0.25).toFixed(1)}` +
                           `–${quantile(values, 0.75).toFixed(1)})`;
folders.forEach((folder, i) => {
  console.log(`${folder}: first screen ${spread(times[i].afterLoad)} after the load event, ` +
              `${spread(times[i].afterStart)} after navigation starts, ${loads} loads`);
});

await browser.close();
await Promise.all(servers.map((server) => server.close()));
