// SPDX-License-Identifier: Zlib
// The demo page in a real browser: Debian's Chromium, headless, driven by
// Playwright, against a static server of the test's own that serves the
// page under its strict content security policy. What the page shows is
// compared with what the native build's headless platform captures from the
// same data files.
//
//   node page_test.mjs GROUP   (screens, keys, touch, failures or idle)
//
// Environment: TEXTFX_BINARY the native program, TEXTFX_WEB_DIR the web
// build's folder, TEXTFX_ASSETS our data files, CHROMIUM the browser.

import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { decodeIndexedPng } from './png.mjs';
import { canvasRgba, isFirefox, kPageFiles, makeServedRoot, newPage, requireBrowser, serveForTests, skip, tap,
         webDir } from './harness.mjs';

const kDataFiles = ['tex.scr', 'tex.pal', 'font.vga', 'broadway.fnt'];
const kWidth = 320;
const kHeight = 200;

const group = process.argv[2];
const native = process.env.TEXTFX_BINARY;
const assets = process.env.TEXTFX_ASSETS;
if (!native || !assets) skip('TEXTFX_BINARY and TEXTFX_ASSETS must be set');
const engine = requireBrowser(kPageFiles);

// The served folder: the page's own files, our data files beside them, and
// a folder of data files per case.
const root = makeServedRoot([...kPageFiles, ...kDataFiles]);

let caseCount = 0;
// A data folder under the served root, as `cases/N`, holding files given as
// { name: bytes }.
function makeDataFolder(files) {
  const relative = `cases/${++caseCount}`;
  const folder = path.join(root, relative);
  fs.mkdirSync(folder, { recursive: true });
  for (const [name, bytes] of Object.entries(files)) fs.writeFileSync(path.join(folder, name), bytes);
  return { relative, folder };
}

function assetBytes(name) {
  return fs.readFileSync(path.join(assets, name));
}

// The native headless run over a folder: its screens as RGB, the report
// line on stdout, the plain-words line on stderr, and the status.
function runNative(folder, keys) {
  const shots = fs.mkdtempSync(path.join(root, 'native-'));
  const result = spawnSync(native, [], {
    cwd: folder,
    env: { ...process.env, TEXTFX_PLATFORM: 'headless', TEXTFX_KEYS: keys, TEXTFX_CAPTURE: shots },
    encoding: 'latin1',
  });
  const screens = [];
  for (let n = 1; fs.existsSync(path.join(shots, `screen-${n}.png`)); ++n)
    screens.push(decodeIndexedPng(fs.readFileSync(path.join(shots, `screen-${n}.png`))));
  return {
    status: result.status,
    report: result.stdout.replace(/\r\n$/, ''),
    words: result.stderr.trim(),
    screens,
  };
}

const web = serveForTests(root, engine);

// The viewports the page is tried in: a desktop window and a phone's.
const kDesktop = { viewport: { width: 1280, height: 720 } };
const kPhone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

// A fresh page at index.html, with the data query given (or none).
async function openPage(query = '', options = kDesktop) {
  const page = await newPage(web.browser, options);
  await page.goto(`${web.origin}/index.html${query}`);
  return page;
}

// Script errors and console messages, but for the browser's own line for
// each data file a case leaves out or a route refuses, and the failure
// report's plain words, which the console gets as stderr.
function problems(page) {
  return page.problems.filter((p) => !/^console error: Failed to load resource: the server responded with a status of/.test(p) &&
                                     !/^console warning: textfx: /.test(p));
}

// Waits until n screens have been shown, which puts the program at the
// wait after screen n, or until the run has ended.
async function untilScreen(page, n) {
  await page.waitForFunction(
      (n) => Number(document.body.dataset.screens || 0) >= n || 'exitStatus' in document.body.dataset,
      n, { timeout: 10000 });
  return Number(await page.evaluate(() => document.body.dataset.screens || 0));
}

async function untilExit(page) {
  await page.waitForFunction(() => 'exitStatus' in document.body.dataset, null, { timeout: 10000 });
  return Number(await page.evaluate(() => document.body.dataset.exitStatus));
}

async function isRunning(page) {
  return page.evaluate(() => !('exitStatus' in document.body.dataset));
}

// The canvas's 320x200 pixels as RGB.
async function canvasPixels(page) {
  const { width, height, rgba } = await canvasRgba(page, 'screen');
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0; i < width * height; ++i) rgba.copy(rgb, 3 * i, 4 * i, 4 * i + 3);
  return { width, height, rgb };
}

function assertSamePicture(actual, expected, what) {
  assert.equal(actual.width, kWidth, `${what}: canvas width`);
  assert.equal(actual.height, kHeight, `${what}: canvas height`);
  let differing = 0;
  let first = -1;
  for (let i = 0; i < kWidth * kHeight; ++i) {
    if (actual.rgb[3 * i] !== expected.rgb[3 * i] || actual.rgb[3 * i + 1] !== expected.rgb[3 * i + 1] ||
        actual.rgb[3 * i + 2] !== expected.rgb[3 * i + 2]) {
      if (first < 0) first = i;
      ++differing;
    }
  }
  if (differing) {
    const at = (rgb, i) => Array.from(rgb.subarray(3 * i, 3 * i + 3)).join(',');
    assert.fail(`${what}: ${differing} pixels differ, the first at (${first % kWidth}, ` +
                `${Math.floor(first / kWidth)}): ${at(actual.rgb, first)} for ${at(expected.rgb, first)}`);
  }
}

// The rows of the page's text screen, trailing blanks cut.
async function textRows(page) {
  const text = await page.evaluate(() => document.getElementById('console').textContent);
  return text.split('\n').map((row) => row.trimEnd());
}

async function cursorPlace(page) {
  return page.evaluate(() => {
    const rows = Array.from(document.getElementById('console').children);
    const row = rows.findIndex((r) => r.querySelector('u'));
    if (row < 0) return null;
    const mark = rows[row].querySelector('u');
    const range = document.createRange();
    range.setStart(rows[row], 0);
    range.setEndBefore(mark);
    return { row, column: range.toString().length };
  });
}

// A reproducible stream of bytes (xorshift32) for random data files.
function randomBytes(seed, count) {
  const bytes = Buffer.alloc(count);
  let x = seed >>> 0 || 1;
  for (let i = 0; i < count; ++i) {
    x ^= x << 13; x >>>= 0;
    x ^= x >>> 17;
    x ^= x << 5; x >>>= 0;
    bytes[i] = x & 0xFF;
  }
  return bytes;
}

// After a failure in graphics mode: the report's rows black behind the
// text over the picture, the rest of the text screen see-through, and the
// caption saying so in the plain words (the report's second row).
async function assertReadableReport(page, status, words) {
  const rows = await page.evaluate(() => Array.from(document.getElementById('console').children, (row) => {
    const inner = row.firstElementChild;
    return [getComputedStyle(row).backgroundColor, inner ? getComputedStyle(inner).backgroundColor : null];
  }));
  const opaque = ['rgb(0, 0, 0)', 'rgb(0, 0, 0)'];
  const clear = ['rgba(0, 0, 0, 0)', 'rgba(0, 0, 0, 0)'];
  assert.deepEqual(rows.slice(0, 3), [opaque, opaque, clear]);
  assert.equal(await page.textContent('[role=status]'),
               `The run failed with code ${status}: ${words.replace(/^textfx: /, '')}.`);
}

function serverRefusalTests() {
  // The server's other answers: refused is denied, gone is not there, and
  // any other failure a general one. A route stands in for such a server.
  const cases = [
    { status: 403, code: 5, words: 'Permission denied' },
    { status: 401, code: 5, words: 'Permission denied' },
    { status: 410, code: 2, words: 'No such file or directory' },
    { status: 500, code: 162, words: 'Input/output error' },
  ];
  for (const c of cases) {
    test(`tex.pal answered with ${c.status}: code ${c.code}`, async () => {
      const page = await newPage(web.browser);
      await page.route('**/tex.pal', (route) => route.fulfill({ status: c.status, body: '' }));
      await page.goto(`${web.origin}/index.html`);
      assert.equal(await untilExit(page), c.code);
      const rows = await textRows(page);
      assert.deepEqual(rows.slice(0, 2), [`Runtime error ${String(c.code).padStart(3, '0')} at 0002:0020.`,
                                          `textfx: tex.pal: ${c.words}`]);
      await page.close();
    });
  }
}

const groups = {
  screens() {
    const cases = [
      { name: 'our data files', files: Object.fromEntries(kDataFiles.map((n) => [n, assetBytes(n)])), beside: true },
      ...[0x2545F491, 0x9E3779B9].map((seed) => ({
        name: `random data files (seed ${seed.toString(16)})`,
        files: {
          'tex.scr': randomBytes(seed, 64000),
          'tex.pal': randomBytes(seed + 1, 768),
          'font.vga': randomBytes(seed + 2, 4114),
          'broadway.fnt': randomBytes(seed + 3, 4096),
        },
      })),
    ];
    for (const c of cases) {
      test(`the three screens equal the native captures: ${c.name}`, async () => {
        const data = makeDataFolder(c.files);
        const expected = runNative(data.folder, 'a b c');
        assert.equal(expected.status, 0, 'the native run');
        assert.equal(expected.screens.length, 3);
        // Our own files are also served beside index.html, the default.
        const page = await openPage(c.beside ? '' : `?data=${data.relative}`);
        for (let n = 1; n <= 3; ++n) {
          assert.equal(await untilScreen(page, n), n);
          assertSamePicture(await canvasPixels(page), expected.screens[n - 1], `screen ${n}`);
          await page.keyboard.press('a');
        }
        assert.equal(await untilExit(page), 0);
        assert.deepEqual(problems(page), []);
        await page.close();
      });
    }

    test('the data folder, with or without its trailing slash', async () => {
      const data = makeDataFolder(Object.fromEntries(kDataFiles.map((n) => [n, assetBytes(n)])));
      const expected = runNative(data.folder, 'a b c');
      for (const query of [`?data=${data.relative}`, `?data=${data.relative}/`, `?data=./${data.relative}`]) {
        const page = await openPage(query);
        assert.equal(await untilScreen(page, 1), 1, query);
        assertSamePicture(await canvasPixels(page), expected.screens[0], query);
        await page.close();
      }
    });

    test('the picture is shown at 4:3 at any window size, the controls beside it', async () => {
      const page = await openPage();
      await untilScreen(page, 1);
      const viewports = [{ width: 1280, height: 720 }, { width: 390, height: 844 }, { width: 844, height: 390 },
                         { width: 600, height: 900 }, { width: 333, height: 250 }];
      for (const viewport of viewports) {
        await page.setViewportSize(viewport);
        await page.waitForTimeout(100);
        const view = await page.evaluate(() => {
          const box = (id) => document.getElementById(id).getBoundingClientRect();
          const v = document.getElementById('view');
          return { width: v.clientWidth, height: v.clientHeight, pixels: [v.width, v.height],
                   ratio: devicePixelRatio, stage: box('stage'), bar: box('bar'),
                   page: [document.documentElement.scrollWidth, document.documentElement.scrollHeight],
                   room: document.documentElement.clientWidth };
        });
        const where = `${viewport.width}x${viewport.height}`;
        assert.ok(Math.abs(view.width * 3 - view.height * 4) <= 4, `${where}: ${view.width}x${view.height}`);
        // It fills the room the controls leave, whose line wraps where the
        // window is narrow, and nothing needs scrolling.
        assert.ok(view.width >= viewport.width - 1 || view.height >= view.stage.height - 1, `${where}: fills`);
        assert.ok(view.stage.bottom <= view.bar.top + 0.5, `${where}: the controls under the picture`);
        if (viewport.width >= 1000) assert.ok(view.bar.height <= 0.15 * viewport.height, `${where}: ${view.bar.height}`);
        // A window too low for the controls' lines scrolls down to them.
        if (viewport.height >= 300) assert.deepEqual(view.page, [viewport.width, viewport.height], `${where}: no scrolling`);
        else assert.equal(view.page[0], view.room, `${where}: no scrolling sideways`);
        assert.deepEqual(view.pixels, [Math.round(view.width * view.ratio), Math.round(view.height * view.ratio)]);
      }
      await page.close();
    });

    // The caption's words change from screen to screen, and the line under
    // it as the keys come and go; none of that moves the picture.
    for (const [name, options] of [['desktop', kDesktop], ['phone', kPhone]]) {
      test(`${name}: the picture stays where it is from the first screen to the end`, async () => {
        const page = await openPage('', options);
        const place = () => page.evaluate(() => {
          const box = document.getElementById('screenbox').getBoundingClientRect();
          return [box.x, box.y, box.width, box.height].map(Math.round).join(',');
        });
        const places = [];
        for (let n = 1; n <= 3; ++n) {
          await untilScreen(page, n);
          places.push(await place());
          if (n == 2) {
            await page.focus('#next');
            places.push(await place());
            await page.focus('#screenbox');
          }
          await page.keyboard.press('a');
        }
        await untilExit(page);
        places.push(await place());
        assert.deepEqual(places, Array(places.length).fill(places[0]));
        await page.close();
      });
    }

    test('the first screen after the page loads, and the page\'s size', async () => {
      const page = await openPage();
      await untilScreen(page, 1);
      const times = await page.evaluate(() => {
        const navigation = performance.getEntriesByType('navigation')[0];
        const shown = performance.getEntriesByName('first-screen')[0].startTime;
        return { shown, load: navigation.loadEventEnd };
      });
      await page.close();
      const sizes = kPageFiles.map((name) => fs.statSync(path.join(webDir, name)).size);
      console.log(`first screen ${times.shown.toFixed(1)} ms after navigation, ` +
                  `${(times.shown - times.load).toFixed(1)} ms after the load event`);
      console.log(`size: ${kPageFiles.map((name, i) => `${name} ${sizes[i]}`).join(' + ')} = ` +
                  `${sizes.reduce((a, b) => a + b)} bytes`);
    });
  },

  keys() {
    // Each case: what to do at each wait (or null once the run should have
    // left it without a key), and how the run ends.
    const press = (key) => (page) => page.keyboard.press(key);
    const clickBreak = (page) => page.click('#break');
    const clickNext = (page) => page.click('#next');
    const cancel = (page) => page.evaluate(() => document.dispatchEvent(
        new KeyboardEvent('keydown', { key: 'Cancel', code: 'Pause', ctrlKey: true, bubbles: true })));
    const cases = [
      { name: 'three plain keys', steps: [press('a'), press('Space'), press('Enter')], status: 0, rows: [':)'] },
      { name: 'Ctrl-C is an ordinary key', steps: [press('Control+c'), press('Control+c'), press('Control+c')],
        status: 0, rows: [':)'] },
      { name: 'an arrow at the first wait ends two', steps: [press('ArrowDown'), null, press('x')], status: 0,
        rows: [':)'] },
      { name: 'an arrow at the second wait ends the last one too', steps: [press('a'), press('ArrowUp'), null],
        status: 0, rows: [':)'] },
      { name: 'F1 and Shift+Tab are extended keys', steps: [press('F1'), null, press('Shift+Tab')], status: 0,
        rows: [':)'] },
      { name: 'Ctrl+Pause at the first wait', steps: [press('Control+Pause')], status: 255, graphics: true },
      { name: 'Ctrl+Pause at the last wait', steps: [press('a'), press('b'), press('Control+Pause')],
        status: 255, rows: [':)', '^C'] },
      { name: 'the Break control at the second wait', steps: [press('a'), clickBreak], status: 255, graphics: true },
      { name: 'Cancel at the first wait', steps: [cancel], status: 255, graphics: true },
      { name: 'Pause alone, Shift and Ctrl alone are no keys',
        steps: [async (page) => {
          for (const key of ['Pause', 'Shift', 'Control', 'Alt']) await page.keyboard.press(key);
          await page.waitForTimeout(100);
          assert.equal(Number(await page.evaluate(() => document.body.dataset.screens)), 1);
          await page.keyboard.press('q');
        }, press('w'), press('e')], status: 0, rows: [':)'] },
      { name: 'the Next control, three times', steps: [clickNext, clickNext, clickNext], status: 0, rows: [':)'] },
      // The browser's reload keys stay the browser's, unless sent to the PC,
      // where F5 is an extended key, which ends two waits.
      { name: 'F5 and Ctrl+R are the browser\'s', steps: [async (page) => {
        const kept = await page.evaluate(() => {
          const seen = [];
          document.addEventListener('keydown', (event) => seen.push(event.defaultPrevented));
          for (const [key, code, ctrlKey, shiftKey] of [['F5', 'F5', false, false], ['r', 'KeyR', true, false],
                                                        ['R', 'KeyR', true, true], ['F5', 'F5', true, false]])
            document.dispatchEvent(new KeyboardEvent('keydown', { key, code, ctrlKey, shiftKey, bubbles: true }));
          return seen;
        });
        assert.deepEqual(kept, [false, false, false, false], 'default actions left to the browser');
        await page.waitForTimeout(100);
        assert.equal(Number(await page.evaluate(() => document.body.dataset.screens)), 1);
        await page.keyboard.press('a');
      }, press('b'), press('c')], status: 0, rows: [':)'] },
      { name: 'F5 sent to the PC', steps: [async (page) => {
        await page.check('#reload-keys');
        await page.focus('#screenbox');
        await page.keyboard.press('F5');
      }, null, press('Control+r')], status: 0, rows: [':)'] },
    ];
    // The screen has the keys from the start, Tab and Shift+Tab among them;
    // Esc, which the PC then never sees, hands them to the page, whose
    // controls Tab reaches while the PC sees nothing, and the screen takes
    // them back when the focus comes to it again.
    test('Esc hands the keys to the page and Tab reaches every control', async () => {
      const page = await openPage();
      const screens = async () => Number(await page.evaluate(() => document.body.dataset.screens));
      const focused = () => page.evaluate(() => document.activeElement.id || document.activeElement.getAttribute('href'));
      const hint = () => page.evaluate(() => Array.from(document.querySelectorAll('#hint > *'))
          .filter((span) => getComputedStyle(span).visibility == 'visible' && span.getClientRects().length)
          .map((span) => span.textContent).join(' '));
      assert.equal(await untilScreen(page, 1), 1);
      assert.equal(await focused(), 'screenbox', 'the screen has the focus from the start');
      assert.match(await hint(), /Esc hands the keys to the page/);
      await page.keyboard.press('Tab');
      assert.equal(await untilScreen(page, 2), 2, 'Tab is the PC\'s');
      assert.equal(await focused(), 'screenbox');
      await page.keyboard.press('Escape');
      assert.equal(await focused(), 'next');
      assert.match(await hint(), /The keys are the page's/);
      const order = [];
      for (let i = 0; i < 2; ++i) {
        await page.keyboard.press('Tab');
        order.push(await focused());
      }
      await page.keyboard.press('Shift+Tab');
      await page.keyboard.press('Shift+Tab');
      await page.keyboard.press('Shift+Tab');
      order.push(await focused());
      assert.deepEqual(order, ['break', 'reload-keys', 'playground.html']);
      await page.keyboard.press('a');
      await page.waitForTimeout(100);
      assert.equal(await screens(), 2, 'keys on the page\'s controls are not the PC\'s');
      await page.keyboard.press('Shift+Tab');
      assert.equal(await focused(), 'screenbox');
      assert.match(await hint(), /Esc hands the keys to the page/);
      await page.keyboard.press('a');
      assert.equal(await untilScreen(page, 3), 3);
      await page.keyboard.press('Escape');
      await page.keyboard.press('Space');
      assert.equal(await untilExit(page), 0, 'Space on Next');
      assert.deepEqual(problems(page), []);
      await page.close();
    });

    const kCaptions = { 0: 'The demo has ended.', 255: 'Stopped by Break.' };
    const kNames = [/black/, /backdrop picture/, /font\.vga/, /broadway\.fnt/];
    for (const c of cases) {
      test(c.name, async () => {
        const page = await openPage();
        for (let n = 1; n <= c.steps.length; ++n) {
          const step = c.steps[n - 1];
          if (!step) continue;
          assert.equal(await untilScreen(page, n), n, `screen ${n}`);
          assert.ok(await isRunning(page), `the run goes on at screen ${n}`);
          assert.match(await page.getAttribute('#view', 'aria-label'), kNames[n], `screen ${n}'s name`);
          assert.match(await page.textContent('[role=status]'), new RegExp(`^Screen ${n} of 3: .*${kNames[n].source}`));
          await step(page);
        }
        assert.equal(await untilExit(page), c.status);
        // The caption says how it ended, in a live region, and offers to
        // run again instead of going on.
        assert.equal(await page.textContent('[role=status]'), kCaptions[c.status]);
        assert.deepEqual(await page.evaluate(() => ['next', 'break', 'again'].map((id) => document.getElementById(id).hidden)),
                         [true, true, false]);
        const graphics = await page.evaluate(() => document.body.classList.contains('graphics'));
        assert.equal(graphics, Boolean(c.graphics), 'graphics mode at the end');
        if (c.rows) {
          const rows = await textRows(page);
          assert.deepEqual(rows.slice(0, c.rows.length + 1), [...c.rows, '']);
          assert.deepEqual(await cursorPlace(page), { row: c.rows.length, column: 0 });
          // The console's attribute, 07h: light grey on black.
          const colours = await page.evaluate(() => {
            const style = getComputedStyle(document.getElementById('console').children[0].firstChild);
            return [style.color, style.backgroundColor];
          });
          assert.deepEqual(colours, ['rgb(170, 170, 170)', 'rgb(0, 0, 0)']);
        }
        assert.deepEqual(problems(page), []);
        await page.close();
      });
    }
  },

  touch() {
    test('on a phone, taps on the picture go through the demo to :)', async () => {
      const page = await openPage('', kPhone);
      for (let n = 1; n <= 3; ++n) {
        assert.equal(await untilScreen(page, n), n);
        await tap(page, '#view');
      }
      assert.equal(await untilExit(page), 0);
      assert.deepEqual((await textRows(page)).slice(0, 2), [':)', '']);
      assert.deepEqual(problems(page), []);
      await page.close();
    });

    for (const [name, options] of [['desktop', kDesktop], ['phone', kPhone]]) {
      test(`${name}: Next and Break are in view and at least 44 CSS pixels square`, async () => {
        const page = await openPage('', options);
        await untilScreen(page, 1);
        const viewport = options.viewport;
        for (const id of ['next', 'break']) {
          const box = await page.locator(`#${id}`).boundingBox();
          assert.ok(box.width >= 44 && box.height >= 44, `${id}: ${box.width}x${box.height}`);
          assert.ok(box.x >= 0 && box.y >= 0 && box.x + box.width <= viewport.width &&
                    box.y + box.height <= viewport.height, `${id} in view`);
        }
        await tap(page, '#next');
        assert.equal(await untilScreen(page, 2), 2);
        await page.close();
      });
    }

    // The page's own controls from the keyboard (Enter and Space are
    // theirs, not the PC's) and from assistive technology (a click of no
    // pointer); a Break from a button leaves the focus on Run again.
    const kControls = [
      { name: 'Enter on Next', id: 'next', act: (page) => page.keyboard.press('Enter'), screens: 2 },
      { name: 'Space on Next', id: 'next', act: (page) => page.keyboard.press(' '), screens: 2 },
      { name: 'Next clicked by a screen reader', id: 'next', act: (page) => page.evaluate(() => document.getElementById('next').click()), screens: 2 },
      { name: 'Enter on Break', id: 'break', act: (page) => page.keyboard.press('Enter'), status: 255 },
      { name: 'Space on Break', id: 'break', act: (page) => page.keyboard.press(' '), status: 255 },
      { name: 'Space on the reload box', id: 'reload-keys', act: (page) => page.keyboard.press(' '), screens: 1 },
    ];
    test('the page\'s buttons by keyboard and by assistive technology', async () => {
      for (const c of kControls) {
        const page = await openPage();
        await untilScreen(page, 1);
        await page.focus(`#${c.id}`);
        await c.act(page);
        if (c.status) {
          assert.equal(await untilExit(page), c.status, c.name);
          assert.equal(await page.evaluate(() => document.activeElement.id), 'again', `${c.name}: the focus`);
        } else {
          if (c.screens > 1) await untilScreen(page, c.screens);
          await page.waitForTimeout(100);
          assert.equal(Number(await page.evaluate(() => document.body.dataset.screens)), c.screens, c.name);
        }
        if (c.id == 'reload-keys') assert.ok(await page.isChecked('#reload-keys'), c.name);
        assert.deepEqual(problems(page), [], c.name);
        await page.close();
      }
    });

    // The farewell on a phone in letters as large as the page's own, in the
    // picture's room; the box that gives F5 to the PC only where there are
    // keys to speak of.
    for (const [name, options] of [['desktop', kDesktop], ['phone', kPhone]]) {
      test(`${name}: the end screen reads, and the controls are those of its input`, async () => {
        const page = await openPage('', options);
        await untilScreen(page, 1);
        const box = await page.locator('#reload-keys').isVisible();
        assert.equal(box, name == 'desktop', 'the F5 box');
        for (let n = 1; n <= 3; ++n) {
          await untilScreen(page, n);
          await tap(page, '#next');
        }
        assert.equal(await untilExit(page), 0);
        const farewell = await page.evaluate(() => {
          const row = document.getElementById('console').children[0];
          const walker = document.createTreeWalker(row, NodeFilter.SHOW_TEXT);
          const range = document.createRange();
          range.setStart(walker.nextNode(), 0);
          range.setEnd(walker.currentNode, 2);
          const text = range.getBoundingClientRect();
          const screen = document.getElementById('screenbox').getBoundingClientRect();
          return { size: parseFloat(getComputedStyle(row).fontSize), inside: text.right <= screen.right &&
                   text.bottom <= screen.bottom && text.left >= screen.left && text.top >= screen.top };
        });
        assert.ok(farewell.size >= 14, `the farewell's letters: ${farewell.size} px`);
        assert.ok(farewell.inside, 'the farewell is in the picture\'s room');
        assert.deepEqual(problems(page), []);
        await page.close();
      });
    }

    test('Run again starts the demo over', async () => {
      const page = await openPage('', kPhone);
      await untilScreen(page, 1);
      await tap(page, '#break');
      assert.equal(await untilExit(page), 255);
      await Promise.all([page.waitForEvent('load'), tap(page, '#again')]);
      assert.equal(await untilScreen(page, 1), 1);
      assert.ok(await isRunning(page));
      assert.equal(await page.textContent('[role=status]'),
                   'Screen 1 of 3: the backdrop picture, without text.');
      await page.close();
    });
  },

  failures() {
    const whole = (name) => assetBytes(name);
    const cases = [
      { name: 'no tex.scr', files: { 'tex.pal': whole('tex.pal'), 'font.vga': whole('font.vga'), 'broadway.fnt': whole('broadway.fnt') } },
      { name: 'no tex.pal', files: { 'tex.scr': whole('tex.scr'), 'font.vga': whole('font.vga'), 'broadway.fnt': whole('broadway.fnt') } },
      { name: 'no font.vga', files: { 'tex.scr': whole('tex.scr'), 'tex.pal': whole('tex.pal'), 'broadway.fnt': whole('broadway.fnt') } },
      { name: 'no broadway.fnt', files: { 'tex.scr': whole('tex.scr'), 'tex.pal': whole('tex.pal'), 'font.vga': whole('font.vga') } },
      { name: 'no files at all', files: {} },
      { name: 'short tex.scr', short: ['tex.scr', 63999] },
      { name: 'empty tex.scr', short: ['tex.scr', 0] },
      { name: 'short tex.pal', short: ['tex.pal', 767] },
      { name: 'empty tex.pal', short: ['tex.pal', 0] },
      { name: 'font.vga without its whole table', short: ['font.vga', 4113] },
      { name: 'font.vga of its header alone', short: ['font.vga', 18] },
      { name: 'font.vga shorter than its header', short: ['font.vga', 10] },
      { name: 'empty font.vga', short: ['font.vga', 0] },
      { name: 'short broadway.fnt', short: ['broadway.fnt', 4095] },
      { name: 'empty broadway.fnt', short: ['broadway.fnt', 0] },
    ];
    for (const c of cases) {
      test(`${c.name}: the same end as in the native build`, async () => {
        let files = c.files;
        if (c.short) {
          files = Object.fromEntries(kDataFiles.map((n) => [n, whole(n)]));
          files[c.short[0]] = files[c.short[0]].subarray(0, c.short[1]);
        }
        const data = makeDataFolder(files);
        const expected = runNative(data.folder, 'a b c');
        const page = await openPage(`?data=${data.relative}`);
        for (let n = 1; n <= expected.screens.length; ++n) {
          assert.equal(await untilScreen(page, n), n);
          await page.keyboard.press('a');
        }
        assert.equal(await untilExit(page), expected.status);
        const rows = await textRows(page);
        if (expected.status === 0) {
          // A font file short of its table is no failure: the rest of the
          // glyph table is whatever the heap held.
          assert.deepEqual(rows.slice(0, 2), [':)', '']);
        } else {
          assert.deepEqual(rows.slice(0, 3), [expected.report, expected.words, '']);
          // The picture stays as it was: the last screen shown, or black.
          const last = expected.screens.at(-1) || { rgb: Buffer.alloc(kWidth * kHeight * 3) };
          assertSamePicture(await canvasPixels(page), last, 'the canvas after the failure');
          assert.ok(await page.evaluate(() => document.body.classList.contains('graphics')),
                    'still in graphics mode');
          await assertReadableReport(page, expected.status, expected.words);
        }
        assert.deepEqual(problems(page), []);
        await page.close();
      });
    }
    serverRefusalTests();

    // Whatever ?data= holds, only a folder of the page's own site is asked
    // for anything; the rest ends at the first open, with code 3.
    const foreign = ['javascript:alert(1)', 'data:text/plain,x', 'http://[', 'http://example.com/textfx/',
                     '//example.com/', 'blob:http://127.0.0.1/x', 'https://127.0.0.1:1/'];
    test('a ?data= off this site, or no URL at all: code 3 and the words', async () => {
      const native = runNative(makeDataFolder({}).folder, '');
      const site = / at [0-9A-F]{4}:[0-9A-F]{4}\.$/.exec(native.report)[0];
      for (const value of foreign) {
        const page = await openPage(`?data=${encodeURIComponent(value)}`);
        assert.equal(await untilExit(page), 3, value);
        assert.deepEqual((await textRows(page)).slice(0, 2),
                         [`Runtime error 003${site}`, 'textfx: tex.scr: the data folder must be on this page\'s own site'],
                         value);
        await assertReadableReport(page, 3, 'tex.scr: the data folder must be on this page\'s own site');
        const asked = page.requests.filter((url) => !kPageFiles.some((name) => url == `${web.origin}/${name}` ||
                                                                              url.startsWith(`${web.origin}/index.html?`)));
        assert.deepEqual(asked, [], value);
        assert.deepEqual(problems(page), [], value);
        await page.close();
      }
    });

    test('Break while the data files are on their way stops them: 255', async () => {
      const page = await newPage(web.browser);
      let started;
      const asked = new Promise((resolve) => { started = resolve; });
      await page.route('**/tex.pal', () => started());
      const aborted = [];
      page.on('requestfailed', (request) => aborted.push([path.basename(request.url()), request.failure().errorText]));
      await page.goto(`${web.origin}/index.html`);
      await asked;
      assert.match(await page.textContent('[role=status]'), /^Fetching the demo's pictures and fonts/);
      await page.click('#break');
      assert.equal(await untilExit(page), 255);
      assert.equal(await page.textContent('[role=status]'), 'Stopped by Break.');
      await page.waitForTimeout(100);
      // Playwright hears of no failure of a held request in Firefox.
      if (!isFirefox) assert.deepEqual(aborted, [['tex.pal', 'net::ERR_ABORTED']]);
      assert.equal(await page.evaluate(() => 'screens' in document.body.dataset), false);
      assert.deepEqual(problems(page), []);
      await page.close();
    });

    test('a data file that never comes: 162 after 20 s, in plain words', async () => {
      const page = await newPage(web.browser);
      await page.clock.install();
      // The other three have come before the clock runs on.
      const others = ['tex.pal', 'font.vga', 'broadway.fnt'];
      const arrived = Promise.all(others.map((name) => page.waitForEvent('requestfinished',
          (request) => path.basename(request.url()) == name)));
      await page.route('**/tex.scr', () => {});
      await page.goto(`${web.origin}/index.html`);
      await arrived;
      await page.clock.runFor(19000);
      assert.equal(await page.evaluate(() => 'exitStatus' in document.body.dataset), false, 'still waiting at 19 s');
      await page.clock.runFor(2000);
      // The installed clock stops the main world's animation frames, by
      // which waitForFunction polls; a locator polls from a world of its own.
      await page.locator('body[data-exit-status]').waitFor({ state: 'attached' });
      assert.equal(await page.getAttribute('body', 'data-exit-status'), '162');
      const native = runNative(makeDataFolder(Object.fromEntries(others.map((n) => [n, assetBytes(n)]))).folder, 'a');
      assert.deepEqual((await textRows(page)).slice(0, 2),
                       [native.report.replace('002', '162'), 'textfx: tex.scr: no answer from the server in 20 s']);
      await assertReadableReport(page, 162, 'tex.scr: no answer from the server in 20 s');
      await page.close();
    });
  },

  idle() {
    // TaskDuration is all the main thread's work, ScriptDuration the part of
    // it that ran script: a wait that polls, however slowly, runs script at
    // every look.
    test('the main thread is idle at every wait', async () => {
      const page = await openPage();
      const session = await page.context().newCDPSession(page);
      await session.send('Performance.enable');
      const sample = async () => {
        const { metrics } = await session.send('Performance.getMetrics');
        const value = (name) => 1000 * metrics.find((m) => m.name === name).value;
        return { task: value('TaskDuration'), script: value('ScriptDuration') };
      };
      const kSpan = 2000;
      for (let n = 1; n <= 3; ++n) {
        assert.equal(await untilScreen(page, n), n);
        await page.waitForTimeout(500);
        const start = await sample();
        await page.waitForTimeout(kSpan);
        const end = await sample();
        const task = end.task - start.task, script = end.script - start.script;
        console.log(`wait ${n}: main thread busy ${task.toFixed(2)} ms in ${kSpan} ms ` +
                    `(${(100 * task / kSpan).toFixed(3)} %), script ${script.toFixed(2)} ms`);
        assert.ok(script < 1, `wait ${n} runs script for ${script} ms`);
        assert.ok(task < kSpan * 0.05, `wait ${n} keeps the main thread busy for ${task} ms`);
        assert.ok(await isRunning(page));
        await page.keyboard.press('a');
      }
      assert.equal(await untilExit(page), 0);
      await page.close();
    });
  },
};

if (!groups[group]) {
  console.error(`usage: node page_test.mjs ${Object.keys(groups).join('|')}`);
  process.exit(2);
}
groups[group]();
