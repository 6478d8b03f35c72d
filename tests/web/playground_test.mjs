// SPDX-License-Identifier: Zlib
// The playground in Chromium, against the native textfx-render: for a
// table of settings the page's picture, its Download PNG bytes and its
// Copy as text equal the command's output with the same options; links
// carry the settings; a Debian console font works as a dropped file; the
// page asks for nothing but its own files; and axe-core finds nothing on
// either page.
//
//   node playground_test.mjs GROUP   (pictures, links or access)
//
// Environment: TEXTFX_RENDER the native textfx-render, TEXTFX_WEB_DIR the
// web build's folder, TEXTFX_ASSETS our data files, CHROMIUM the browser.

import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { decodeIndexedPng } from './png.mjs';
import { accessibilityViolations, canvasRgba, isFirefox, kPageFiles, kPlaygroundFiles, makeServedRoot, newPage,
         kPolicy, requireBrowser, serveForTests, skip, startServer, tap } from './harness.mjs';

const group = process.argv[2];
const render = process.env.TEXTFX_RENDER;
const assets = process.env.TEXTFX_ASSETS;
if (!render || !assets) skip('TEXTFX_RENDER and TEXTFX_ASSETS must be set');
const engine = requireBrowser(kPlaygroundFiles);

const kDataFiles = ['tex.scr', 'tex.pal', 'font.vga', 'broadway.fnt'];
const root = makeServedRoot([...kPageFiles, ...kPlaygroundFiles, ...kDataFiles]);
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'textfx-playground-'));

// Debian's console fonts (console-setup-linux), given to the page as files.
const kConsoleFonts = '/usr/share/consolefonts';
const consoleFont = (name) => path.join(kConsoleFonts, name);

const web = serveForTests(root, engine, [scratch]);

const kDesktop = { viewport: { width: 1280, height: 800 }, acceptDownloads: true };
const kPhone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
                 acceptDownloads: true };

// A case's settings as the page's hash, and as textfx-render's options:
// no wrapping unless the case gives a width.
function hashOf(c) {
  const settings = new URLSearchParams({ text: c.text, style: c.style, colour: c.colour, scale: c.scale,
                                         align: c.align, background: c.background ?? 'none', wrap: c.wrap ?? 'none' });
  if (c.palette) settings.set('palette', c.palette);
  if (c.font && !c.file) settings.set('font', c.font);
  if (c.gradient) settings.set('gradient', c.gradient);
  if (c.rainbow) settings.set('rainbow', '');
  if (c.gradient || c.rainbow) settings.delete('colour');
  return `#${settings}`;
}

function optionsOf(c) {
  const colours = c.gradient ? ['--gradient', c.gradient] : c.rainbow ? ['--rainbow'] : ['-c', String(c.colour)];
  const options = ['-s', c.style, '-f', c.file || c.font || 'vga', ...colours, '--scale', String(c.scale),
                   '--align', c.align];
  if (c.palette === 'tex') options.push('--palette', path.join(assets, 'tex.pal'));
  else if (c.palette) options.push('--palette', c.palette);
  if (c.wrap) options.push('-w', String(c.wrap));
  if (c.size) options.push('--size', String(c.size));
  // The playground lays the backdrop from the top-left and repeats it.
  if (c.background === 'backdrop') options.push('--backdrop', path.join(assets, 'tex.scr'), '--tile');
  else if (c.background !== undefined && c.background !== 'none') options.push('--background', String(c.background));
  return options;
}

function runRender(c, encoding) {
  const output = path.join(scratch, `out-${process.hrtime.bigint()}`);
  const result = spawnSync(render, [...optionsOf(c), '-E', encoding, '-o', output, c.text]);
  assert.equal(result.status, 0, `textfx-render ${optionsOf(c).join(' ')}: ${result.stderr}`);
  return fs.readFileSync(output);
}

async function renders(page) {
  return Number(await page.evaluate(() => document.body.dataset.renders || 0));
}

// The playground at the case's settings, its font file given where the
// case has one; resolves once the picture is drawn with all of them.
async function openPlayground(c, options = kDesktop) {
  const page = await newPage(web.browser, options);
  await page.goto(`${web.origin}/playground.html${hashOf(c)}`);
  await page.waitForFunction(() => Number(document.body.dataset.renders) >= 1);
  if (c.file) {
    const before = await renders(page);
    await page.setInputFiles('#font-file', c.file);
    await page.waitForFunction((n) => Number(document.body.dataset.renders) > n, before);
  }
  return page;
}

// Download PNG's file: its bytes, and its name as the browser has it.
// Playwright hears of no download of a blob: URL in Firefox over BiDi, so
// there the file is read back from the link the page clicks.
async function downloadFile(page) {
  if (isFirefox) {
    const file = await page.evaluate(() => new Promise((resolve) => {
      const click = HTMLAnchorElement.prototype.click;
      HTMLAnchorElement.prototype.click = function () {
        HTMLAnchorElement.prototype.click = click;
        const name = this.download;
        fetch(this.href).then((r) => r.arrayBuffer()).then((b) => resolve({ name, bytes: Array.from(new Uint8Array(b)) }));
      };
      document.getElementById('download').click();
    }));
    return { name: file.name, bytes: Buffer.from(file.bytes) };
  }
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
  return { name: download.suggestedFilename(), bytes: fs.readFileSync(await download.path()) };
}

async function downloadPng(page) {
  return (await downloadFile(page)).bytes;
}

// Firefox takes the clipboard without asking (harness.mjs); Chromium asks.
async function allowClipboard(page) {
  if (!isFirefox) await page.context().grantPermissions(['clipboard-read', 'clipboard-write']);
}

// A long text into the text box at once, as a paste puts it: Playwright
// fills one in Firefox over BiDi a key at a time.
function setText(page, text) {
  return page.evaluate((text) => {
    const box = document.getElementById('text');
    box.value = text;
    box.dispatchEvent(new Event('input', { bubbles: true }));
  }, text);
}

function chooseStyle(page, name) {
  return page.getByLabel(name, { exact: true }).check();
}

// The playground deflates with our own encoder, textfx-render with
// libdeflate: the same pixels in the same palette, in other bytes.
function samePng(a, b) {
  const x = decodeIndexedPng(a), y = decodeIndexedPng(b);
  return x.width === y.width && x.height === y.height && x.rgb.equals(y.rgb) && x.alpha.equals(y.alpha);
}

function assertSamePicture(actual, expected, what) {
  assert.deepEqual([actual.width, actual.height], [expected.width, expected.height], `${what}: size`);
  let differing = 0, first = -1;
  for (let i = 0; i < expected.width * expected.height; ++i) {
    const alpha = actual.rgba[4 * i + 3];
    const same = alpha === expected.alpha[i] &&
        (alpha === 0 || [0, 1, 2].every((k) => actual.rgba[4 * i + k] === expected.rgb[3 * i + k]));
    if (!same) {
      if (first < 0) first = i;
      ++differing;
    }
  }
  if (differing) {
    assert.fail(`${what}: ${differing} pixels differ, the first at (${first % expected.width}, ` +
                `${Math.floor(first / expected.width)})`);
  }
}

// Each row: the page's settings, as a link gives them, and a font file
// where the case has one. Together they take every style, both built-in
// fonts, Debian PSF fonts, text outside ASCII and codepage 437, each kind
// of palette and background, every alignment and scales 1 to 8.
const kCases = [
  { name: 'shadowed, vga, scale 1', text: 'Hola', style: 'shadowed', colour: 24, scale: 1, align: 'left' },
  { name: 'quad, broadway, two lines centred', text: 'Dos\nlíneas', style: 'quad', font: 'broadway', colour: 22,
    scale: 2, align: 'centre' },
  { name: 'dotted at scale 3 on an index', text: '¡Olé!', style: 'dotted', colour: 23, scale: 3, align: 'left',
    background: 7 },
  { name: 'italic over the backdrop with tex.pal', text: 'Bienvenido', style: 'italic', colour: 25, scale: 2,
    align: 'left', palette: 'tex', background: 'backdrop' },
  { name: 'centred', text: 'año\nniño', style: 'centred', colour: 26, scale: 1, align: 'centre' },
  { name: 'centred-italic, right', text: 'a\nbcd', style: 'centred-italic', colour: 27, scale: 4, align: 'right' },
  { name: 'bold, broadway, tex.pal', text: 'Grüße', style: 'bold', font: 'broadway', colour: 28, scale: 2,
    align: 'left', palette: 'tex' },
  { name: 'quad in the PC\'s own colours', text: 'VGA', style: 'quad', colour: 40, scale: 2, align: 'left',
    palette: 'vga' },
  { name: 'bold-centred at scale 8', text: 'Ñ', style: 'bold-centred', colour: 29, scale: 8, align: 'centre' },
  { name: 'flat in another colour', text: 'flat 1+1=2', style: 'flat', colour: 200, scale: 2, align: 'left' },
  { name: 'mirrored, text the font lacks', text: 'Ωμέγα ☃ 𝄞', style: 'mirrored', colour: 104, scale: 2, align: 'left' },
  { name: 'Uni2-Fixed16 from Debian, Cyrillic and Greek', text: 'Привет, Ωμέγα', style: 'shadowed', colour: 40,
    scale: 2, align: 'left', file: consoleFont('Uni2-Fixed16.psf.gz') },
  { name: 'Uni3-Terminus20x10 from Debian, quad on the backdrop', text: 'Terminus ½', style: 'quad', colour: 60,
    scale: 1, align: 'left', background: 'backdrop', file: consoleFont('Uni3-Terminus20x10.psf.gz') },
];

const groups = {
  pictures() {
    for (const c of kCases) {
      test(`${c.name}: the picture and the PNG are textfx-render's`, async (t) => {
        if (c.file && !fs.existsSync(c.file)) return t.skip(`no ${c.file} (console-setup-linux)`);
        const page = await openPlayground(c);
        const expected = runRender(c, 'png');
        assert.ok(samePng(await downloadPng(page), expected), 'the downloaded pixels');
        assertSamePicture(await canvasRgba(page, 'picture'), decodeIndexedPng(expected), 'the canvas');
        assert.deepEqual(page.problems, []);
        await page.close();
      });
    }

    test('a palette file of one\'s own, and one too short', async () => {
      const c = { text: 'Paleta', style: 'bold', colour: 70, scale: 2, align: 'left', palette: 'tex' };
      const page = await openPlayground({ ...c, palette: undefined });
      const choose = async (name, bytes) => {
        const before = await renders(page);
        await page.setInputFiles('#palette-file', { name, mimeType: 'application/octet-stream', buffer: bytes });
        return before;
      };
      let before = await choose('mine.pal', fs.readFileSync(path.join(assets, 'tex.pal')));
      await page.waitForFunction((n) => Number(document.body.dataset.renders) > n, before);
      assert.equal(await page.inputValue('#palette'), 'file');
      assert.equal(await page.textContent('#status'), 'The palette is now mine.pal.');
      assert.ok(samePng(await downloadPng(page), runRender(c, 'png')), 'as --palette tex.pal');
      assert.equal(new URLSearchParams(new URL(page.url()).hash.slice(1)).get('palette'), null, 'not in the link');
      for (const [choice, expected] of [['demo', { ...c, palette: undefined }], ['file', c]]) {
        before = await renders(page);
        await page.selectOption('#palette', choice);
        await page.waitForFunction((n) => Number(document.body.dataset.renders) > n, before);
        assert.ok(samePng(await downloadPng(page), runRender(expected, 'png')), `the palette chosen: ${choice}`);
      }
      for (const [name, bytes, words] of [['short.pal', Buffer.alloc(100), 'a palette has 768 bytes, this has 100'],
                                          ['broken.pal.gz', Buffer.from([0x1F, 0x8B, 8, 0, 1, 2]), 'a gzip file that does not unpack']]) {
        await choose(name, bytes);
        const said = `${name}: ${words}; the palette stays as it was.`;
        await page.waitForFunction((said) => document.getElementById('status').textContent == said, said);
        assert.ok(samePng(await downloadPng(page), runRender(c, 'png')), `the palette before stays after ${name}`);
      }
      assert.deepEqual(page.problems, []);
      await page.close();
    });

    test('a picture wider than a canvas can be: said so, and Download PNG still gives it', async () => {
      const c = { text: 'ancho '.repeat(100), style: 'quad', colour: 22, scale: 8, align: 'left' };
      const page = await newPage(web.browser, kDesktop);
      await page.goto(`${web.origin}/playground.html${hashOf(c)}`);
      await page.waitForFunction(() => /too large to show/.test(document.getElementById('status').textContent));
      assert.ok(await page.locator('#picture').isHidden(), 'no picture of other settings in its place');
      await page.fill('#scale', '7');
      await page.waitForFunction(() => /scale=7/.test(location.hash));
      assert.equal(await page.textContent('#scale-shown'), '7', 'the scale shown follows the slider');
      assert.equal(await page.textContent('#status'), 'The picture, 67074 by 140 pixels, is too large to show here; Download PNG still makes it.');
      await setText(page, 'x'.repeat(200000));
      await page.waitForFunction(() => document.getElementById('status').textContent == 'This picture would be too large to make.');
      await page.click('#download');
      assert.equal(await page.textContent('#status'), 'This picture is too large to make, even as a PNG.');
      await setText(page, c.text);
      await page.fill('#scale', '8');
      assert.ok(samePng(await downloadPng(page), runRender(c, 'png')));
      await page.fill('#scale', '1');
      await page.waitForFunction(() => Number(document.body.dataset.renders) >= 1);
      assert.doesNotMatch(await page.textContent('#status'), /too large/);
      assert.deepEqual(page.problems, []);
      await page.close();
    });

    test('whole device pixels for each of the picture\'s, at any zoom', async (t) => {
      if (isFirefox) return t.skip('the zoom is set through Chromium\'s own protocol');
      const page = await openPlayground(kCases[2]);
      const cdp = await page.context().newCDPSession(page);
      for (const [ratio, factor] of [[1, 1], [1.5, 2], [2, 2], [1.25, 1], [3, 3]]) {
        await cdp.send('Emulation.setDeviceMetricsOverride', { width: Math.round(1280 / ratio), height: 800,
                                                               deviceScaleFactor: ratio, mobile: false });
        const shown = await page.evaluate(() => new Promise(requestAnimationFrame).then(() => {
          const canvas = document.getElementById('picture');
          return [canvas.width, canvas.getBoundingClientRect().width * devicePixelRatio];
        }));
        assert.ok(Math.abs(shown[1] - shown[0] * factor) < 0.05, `at ${ratio} device pixels a CSS pixel: ${shown}`);
      }
      await page.close();
    });

    // Block text with no escapes for chats and editors, coloured text for
    // terminals, each as the command writes it.
    test('Copy as text gives textfx-render -E utf8, and as coloured text -E ansi', async () => {
      for (const c of [kCases[3], kCases[10]]) {
        const page = await openPlayground(c);
        await allowClipboard(page);
        for (const [id, encoding] of [['copy', 'utf8'], ['copy-ansi', 'ansi']]) {
          await page.evaluate(() => { document.getElementById('status').textContent = ''; });
          await page.click(`#${id}`);
          await page.waitForFunction(() => /Copied/.test(document.getElementById('status').textContent));
          const copied = await page.evaluate(() => navigator.clipboard.readText());
          assert.equal(copied, runRender(c, encoding).toString('utf8'), `${c.name}: ${id}`);
          if (encoding == 'utf8') assert.doesNotMatch(copied, /\x1b/, 'no escapes');
        }
        await page.close();
      }
    });

    test('a font file dropped on the page, gzip\'d, and one that is no font', async (t) => {
      const file = consoleFont('Lat15-Fixed16.psf.gz');
      if (!fs.existsSync(file)) return t.skip(`no ${file}`);
      const c = { text: 'Café', style: 'shadowed', colour: 24, scale: 2, align: 'left', file };
      const page = await openPlayground({ ...c, file: undefined });
      const drop = async (name, bytes) => {
        const before = await renders(page);
        const transfer = await page.evaluateHandle(({ name, bytes }) => {
          const data = new DataTransfer();
          data.items.add(new File([new Uint8Array(bytes)], name));
          return data;
        }, { name, bytes: Array.from(bytes) });
        await page.dispatchEvent('#frame', 'drop', { dataTransfer: transfer });
        await page.waitForFunction((n) => Number(document.body.dataset.renders) > n, before);
      };
      await drop(path.basename(file), fs.readFileSync(file));
      assert.ok(samePng(await downloadPng(page), runRender(c, 'png')));
      assert.match(await page.getAttribute('#picture', 'aria-label'), /"Café" in the shadowed style, font Lat15-Fixed16\.psf\.gz/);
      for (const [name, bytes] of [['notes.txt', Buffer.from('not a font at all')],
                                   ['broken.psf.gz', Buffer.from([0x1F, 0x8B, 8, 0, 1, 2])]]) {
        await drop(name, bytes);
        assert.match(await page.textContent('#status'), new RegExp(`^${name.replace(/\./g, '\\.')}: .+; the font stays as it was\\.$`));
        assert.doesNotMatch(await page.textContent('#status'), /fetch/i, name);
        assert.ok(samePng(await downloadPng(page), runRender(c, 'png')), `the font before stays after ${name}`);
      }
      const textDropped = await page.evaluate(() => {
        const data = new DataTransfer();
        data.setData('text/plain', 'arrastrado');
        return ['dragover', 'drop'].map((type) => document.getElementById('text').dispatchEvent(
            new DragEvent(type, { dataTransfer: data, bubbles: true, cancelable: true })));
      });
      assert.deepEqual(textDropped, [true, true], 'text dragged into the text box is left to the browser');
      await page.check('input[name=font][value=vga]');
      assert.ok(samePng(await downloadPng(page), runRender({ ...c, file: undefined }, 'png')), 'vga');
      await page.check('input[name=font][value=file]');
      assert.ok(samePng(await downloadPng(page), runRender(c, 'png')), 'the file\'s font again');
      assert.deepEqual(page.problems, []);
      await page.close();
    });
  },

  links() {
    test('a TrueType font drawn by the browser at the chosen size, and characters the font lacks said', async (t) => {
      const file = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf';
      if (!fs.existsSync(file)) return t.skip(`no ${file} (fonts-dejavu-core)`);
      const c = { text: 'Illinois', style: 'flat', colour: 24, scale: 1, align: 'left' };
      const page = await openPlayground(c);
      const size = async (pixels) => {
        const before = await renders(page);
        await page.fill('#font-size', String(pixels));
        await page.waitForFunction((n) => Number(document.body.dataset.renders) > n, before);
        return page.evaluate(() => [document.getElementById('picture').width, document.getElementById('picture').height]);
      };
      await size(24);
      const before = await renders(page);
      await page.setInputFiles('#font-file', file);
      await page.waitForFunction((n) => Number(document.body.dataset.renders) > n, before);
      assert.match(await page.getAttribute('#picture', 'aria-label'), /font DejaVuSans\.ttf/);
      assert.match(await page.textContent('#browser-font-note'), /not the FreeType of/);
      // The command's FreeType at the same size: the browser's drawing may
      // differ by a few pixels, not by its size.
      const command = decodeIndexedPng(runRender({ ...c, file, size: 24 }, 'png'));
      const at24 = await page.evaluate(() => [document.getElementById('picture').width, document.getElementById('picture').height]);
      assert.ok(Math.abs(at24[0] - command.width) <= 4 && Math.abs(at24[1] - command.height) <= 3,
                `browser ${at24} against textfx-render --size 24's ${command.width},${command.height}`);
      const at48 = await size(48);
      assert.ok(at48[0] > 1.8 * at24[0] && at48[1] > 1.8 * at24[1], `48 px: ${at48} against 24 px: ${at24}`);
      // Text the font has not drawn yet is drawn as it is typed; what the
      // font's cmap lacks (the G clef, which a browser would draw in a
      // fallback font) is named.
      assert.equal(await page.isHidden('#missing'), true);
      const typed = await renders(page);
      await page.fill('#text', 'Ωμέγα \u{1D11E} 中');
      await page.waitForFunction((n) => Number(document.body.dataset.renders) > n, typed);
      assert.match(await page.textContent('#missing'), /^The font DejaVuSans\.ttf has no \u{1D11E} 中: /u);
      await page.close();
    });

    test('settings made with the controls travel in the link', async () => {
      const page = await newPage(web.browser, kPhone);
      await page.goto(`${web.origin}/playground.html`);
      await page.waitForFunction(() => Number(document.body.dataset.renders) >= 1);
      await page.fill('#text', 'Enlace\ncompartido');
      await chooseStyle(page, 'mirrored');
      await page.check('input[value=broadway]');
      await tap(page, '#swatches button:nth-child(43)');
      await page.selectOption('#palette', 'vga');
      await page.selectOption('#background', 'backdrop');
      await page.fill('#scale', '3');
      await page.selectOption('#align', '2');
      await page.waitForFunction(() => /background=backdrop/.test(location.hash) && /palette=vga/.test(location.hash));
      const url = page.url();
      const bytes = await downloadPng(page);
      const other = await newPage(web.browser, kDesktop);
      await other.goto(url);
      await other.waitForFunction(() => Number(document.body.dataset.renders) >= 1);
      assert.ok((await downloadPng(other)).equals(bytes), `the same picture from ${url}`);
      const c = { text: 'Enlace\ncompartido', style: 'mirrored', font: 'broadway', colour: 42, scale: 3,
                  align: 'right', palette: 'vga', background: 'backdrop' };
      assert.ok(samePng(bytes, runRender(c, 'png')), 'as textfx-render makes it');
      assert.equal(await other.getAttribute('#link', 'href'), new URL(url).hash);
      await allowClipboard(other);
      await other.click('#link');
      await other.waitForFunction(() => document.getElementById('status').textContent == 'Copied the link to this picture.');
      assert.equal(await other.evaluate(() => navigator.clipboard.readText()), url, 'the link copied');
      await page.close();
      await other.close();
    });

    test('a file font stays out of the link, which says vga', async (t) => {
      const file = consoleFont('Uni2-Fixed16.psf.gz');
      if (!fs.existsSync(file)) return t.skip(`no ${file}`);
      const page = await openPlayground({ ...kCases[0], file });
      const hash = new URLSearchParams(new URL(page.url()).hash.slice(1));
      assert.equal(hash.get('font'), null);
      assert.match(await page.textContent('.note'), /A font or palette from a file stays here/);
      await page.close();
    });

    test('on a slow network: nothing to touch till the program has come, and the last background chosen wins', async () => {
      const page = await newPage(web.browser, kDesktop);
      const held = [];
      await page.route(/playground\.wasm$/, (route) => held.push(route));
      const c = { text: 'Despacio', style: 'bold', colour: 70, scale: 2, align: 'left' };
      await page.goto(`${web.origin}/playground.html${hashOf(c)}`, { waitUntil: 'domcontentloaded' });
      await page.waitForFunction(() => document.getElementById('status').textContent == 'Loading the playground…');
      assert.deepEqual(await page.evaluate(() => [document.getElementById('settings').inert, document.getElementById('download').disabled,
                                                 document.getElementById('picture').hidden]), [true, true, true]);
      held.splice(0).forEach((route) => route.continue());
      await page.unroute(/playground\.wasm$/);
      await page.waitForFunction(() => Number(document.body.dataset.renders) >= 1);
      assert.equal(await page.textContent('#status'), '');
      assert.equal(await page.inputValue('#text'), 'Despacio');
      await page.route('**/tex.scr', (route) => held.push(route));
      await page.selectOption('#background', 'backdrop');
      await page.selectOption('#background', 'none');
      await page.waitForFunction(() => /background=none/.test(location.hash));
      held.splice(0).forEach((route) => route.continue());
      await page.unroute('**/tex.scr');
      await page.waitForTimeout(300);
      assert.equal(await page.inputValue('#background'), 'none');
      assert.ok(samePng(await downloadPng(page), runRender(c, 'png')), 'transparent');
      assert.deepEqual(page.problems, []);
      await page.close();
    });

    test('the demo\'s tex.scr from a server that fails, then answers', async () => {
      const c = { text: 'Servidor', style: 'italic', colour: 25, scale: 2, align: 'left', background: 'backdrop' };
      const page = await openPlayground({ ...c, background: undefined });
      const kFailures = [
        [(route) => route.fulfill({ status: 404, body: '' }), 'the server answered 404'],
        [(route) => route.abort(), 'no answer from the server'],
      ];
      for (const [answer, words] of kFailures) {
        await page.route(/tex\.scr$/, answer);
        await page.selectOption('#background', 'backdrop');
        await page.waitForFunction((said) => document.getElementById('status').textContent == said,
                                   `tex.scr: ${words}; the background is transparent.`);
        assert.equal(await page.inputValue('#background'), 'none');
        await page.unroute(/tex\.scr$/);
      }
      await page.selectOption('#background', 'backdrop');
      await page.waitForFunction(() => /background=backdrop/.test(location.hash));
      assert.ok(samePng(await downloadPng(page), runRender(c, 'png')), 'asked for again, and used');
      assert.deepEqual(page.problems.filter((p) => !/Failed to load resource|NS_ERROR|tex\.scr/.test(p)), []);
      await page.close();
    });

    test('a link naming the backdrop, whose tex.scr never comes: the page is usable after 20 s', async () => {
      const page = await newPage(web.browser, kDesktop);
      await page.clock.install();
      await page.route('**/tex.scr', () => {});
      const c = { text: 'Nunca', style: 'bold', colour: 70, scale: 2, align: 'left', background: 'backdrop' };
      const asked = page.waitForRequest('**/tex.scr');
      await page.goto(`${web.origin}/playground.html${hashOf(c)}`);
      await asked;
      await page.clock.runFor(21000);
      // The installed clock stops animation frames, by which waitForFunction
      // polls; a locator polls from a world of its own.
      await page.locator('body[data-renders]').waitFor({ state: 'attached' });
      assert.equal(await page.textContent('#status'), 'tex.scr: no answer from the server in 20 s; the background is transparent.');
      assert.equal(await page.evaluate(() => document.getElementById('settings').inert), false);
      assert.ok(samePng(await downloadPng(page), runRender({ ...c, background: undefined }, 'png')), 'transparent');
      await page.close();
    });

    test('the playground asks for nothing but its own files', async () => {
      const page = await openPlayground(kCases[3]);
      await page.click('#download');
      const own = [...kPlaygroundFiles, 'tex.pal', 'tex.scr'].map((name) => `${web.origin}/${name}`);
      const foreign = page.requests.filter((url) => !own.includes(url.replace(/#.*$/, '')) && !url.startsWith('blob:'));
      assert.deepEqual(foreign, []);
      await page.close();
    });
  },

  visitor() {
    // The frame's room in the picture's pixels, which the page wraps to.
    const frameRoom = (page) => page.evaluate(() => {
      const frame = document.getElementById('frame');
      const style = getComputedStyle(frame);
      const size = Math.max(1, Math.round(devicePixelRatio)) / devicePixelRatio;
      return Math.floor((frame.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight)) / size);
    });
    const shownScale = async (page) => Number(await page.textContent('#scale-shown'));

    for (const [name, options] of [['desktop', kDesktop], ['phone', kPhone]]) {
      test(`${name}: the first visit shows Hola, mundo in the demo's colours, as large as the frame takes`, async () => {
        const page = await newPage(web.browser, options);
        await page.goto(`${web.origin}/playground.html`);
        await page.waitForFunction(() => Number(document.body.dataset.renders) >= 1);
        const room = await frameRoom(page);
        const scale = await shownScale(page);
        const c = { text: 'Hola, mundo', style: 'shadowed', colour: 24, scale, align: 'left', wrap: room };
        assert.ok(samePng(await downloadPng(page), runRender(c, 'png')), `as textfx-render at scale ${scale}`);
        const width = decodeIndexedPng(runRender(c, 'png')).width;
        const larger = scale < 8 ? decodeIndexedPng(runRender({ ...c, scale: scale + 1, wrap: undefined }, 'png')).width : Infinity;
        assert.ok(scale >= 2 && width <= room && larger > room, `${width} of ${room} pixels at scale ${scale}`);
        assert.deepEqual(page.problems, []);
        await page.close();
      });
    }

    test('the text in all ten styles at once, each a picture to pick, the one picked large', async () => {
      const page = await newPage(web.browser, kDesktop);
      await page.goto(`${web.origin}/playground.html#text=Diez%20estilos&wrap=none`);
      await page.waitForFunction(() => Number(document.body.dataset.renders) >= 1);
      const names = await page.evaluate(() => Array.from(document.querySelectorAll('#gallery label'), (l) => l.textContent));
      assert.deepEqual(names, ['quad', 'dotted', 'shadowed', 'italic', 'centred', 'centred-italic', 'bold', 'bold-centred',
                               'flat', 'mirrored']);
      for (const text of ['Diez estilos', 'Otro texto']) {
        if (text != 'Diez estilos') await page.fill('#text', text);
        await page.evaluate(() => new Promise(requestAnimationFrame));
        for (const [n, style] of names.entries()) {
          const expected = decodeIndexedPng(runRender({ text, style, colour: 24, scale: 1, align: 'left' }, 'png'));
          assertSamePicture(await canvasRgba(page, `tile-${n}`), expected, `${text}: ${style}`);
        }
      }
      await chooseStyle(page, 'dotted');
      await page.waitForFunction(() => /style=dotted/.test(location.hash));
      const c = { text: 'Otro texto', style: 'dotted', colour: 24, scale: await shownScale(page), align: 'left' };
      assert.ok(samePng(await downloadPng(page), runRender(c, 'png')), 'the one picked, large');
      await page.close();
    });

    test('a style chosen keeps the colour and the alignment set', async () => {
      const page = await openPlayground({ text: 'Color\npropio', style: 'shadowed', colour: 24, scale: 2, align: 'left' });
      await page.fill('#colour', '60');
      await page.selectOption('#align', '2');
      await chooseStyle(page, 'italic');
      await page.waitForFunction(() => /style=italic/.test(location.hash));
      assert.equal(await page.inputValue('#colour'), '60');
      assert.equal(await page.inputValue('#align'), '2');
      const c = { text: 'Color\npropio', style: 'italic', colour: 60, scale: 2, align: 'right' };
      assert.ok(samePng(await downloadPng(page), runRender(c, 'png')));
      // A centred style is its plain one at the centre.
      await chooseStyle(page, 'bold-centred');
      assert.equal(await page.inputValue('#align'), '1');
      assert.equal(await page.inputValue('#colour'), '60');
      await page.close();
    });

    for (const [name, options] of [['desktop', kDesktop], ['phone', kPhone]]) {
      test(`${name}: the swatches show the focus, take a finger and are named by their colour`, async () => {
        const page = await openPlayground({ text: 'Muestras', style: 'flat', colour: 15, scale: 2, align: 'left', palette: 'vga' });
        await page.focus('#colour');
        await page.keyboard.press('Tab');
        const swatch = await page.evaluate(() => {
          const focused = document.activeElement;
          const style = getComputedStyle(focused);
          const box = focused.getBoundingClientRect();
          return { index: focused.dataset.index, pressed: focused.getAttribute('aria-pressed'), outline: style.outlineStyle,
                   colour: style.outlineColor, width: parseFloat(style.outlineWidth), box: [box.width, box.height] };
        });
        assert.deepEqual([swatch.index, swatch.pressed, swatch.outline, swatch.colour], ['15', 'true', 'solid', 'rgb(255, 221, 0)']);
        assert.ok(swatch.width >= 2, `the focus ring, ${swatch.width} px`);
        assert.ok(swatch.box[0] >= 24 && swatch.box[1] >= 24, `a swatch of ${swatch.box}`);
        const labels = await page.evaluate(() => Array.from(document.querySelectorAll('#swatches button'), (b) => b.getAttribute('aria-label')));
        assert.deepEqual([labels[0], labels[15]], ['0: black, #000000', '15: white, #ffffff']);
        assert.match(labels[4], /^4: dark red, #aa0000$/);
        assert.equal(new Set(labels).size, 256);
        await page.close();
      });
    }

    // Colours as the command's -c COLOUR, --gradient and --rainbow give
    // them, kept through a change of style, and the palette's index again.
    test('colour by colour: one colour, a gradient of stops and a rainbow, each kept as the style changes', async () => {
      const c = { text: 'Colores', style: 'shadowed', colour: 24, scale: 2, align: 'left' };
      const page = await openPlayground(c);
      const pictured = async (expected, what) => {
        await page.waitForFunction(() => new Promise(requestAnimationFrame).then(() => true));
        assert.ok(samePng(await downloadPng(page), runRender(expected, 'png')), what);
      };
      await page.selectOption('#fill', 'solid');
      await page.fill('#solid', '#33cc99');
      await pictured({ ...c, colour: '#33cc99' }, 'one colour');
      await chooseStyle(page, 'bold');
      await pictured({ ...c, style: 'bold', colour: '#33cc99' }, 'one colour, kept');
      await page.selectOption('#fill', 'gradient');
      await page.fill('#stop-0', '#ffee00');
      await page.fill('#stop-1', '#0066ff');
      await page.click('#add-stop');
      await page.fill('#stop-2', '#ff0033');
      await pictured({ ...c, style: 'bold', gradient: '#ffee00,#0066ff,#ff0033' }, 'three stops');
      assert.equal(new URLSearchParams(new URL(page.url()).hash.slice(1)).get('gradient'), '#ffee00,#0066ff,#ff0033');
      await chooseStyle(page, 'quad');
      await pictured({ ...c, style: 'quad', gradient: '#ffee00,#0066ff,#ff0033' }, 'the stops, kept');
      await page.click('#remove-stop');
      await pictured({ ...c, style: 'quad', gradient: '#ffee00,#0066ff' }, 'two stops');
      await page.selectOption('#fill', 'rainbow');
      await pictured({ ...c, style: 'quad', rainbow: true }, 'a rainbow');
      await page.selectOption('#fill', 'palette');
      await pictured({ ...c, style: 'quad' }, 'the palette\'s ramp from 24');
      // A link brings the colours back.
      const other = await newPage(web.browser, kDesktop);
      await other.goto(`${web.origin}/playground.html${hashOf({ ...c, gradient: '#112233,#ddeeff' })}`);
      await other.waitForFunction(() => Number(document.body.dataset.renders) >= 1);
      assert.ok(samePng(await downloadPng(other), runRender({ ...c, gradient: '#112233,#ddeeff' }, 'png')), 'from a link');
      assert.deepEqual(page.problems, []);
      await page.close();
      await other.close();
    });

    test('files that are no palette are refused in words, the palette before staying, and a palette taken is named', async () => {
      const c = { text: 'Archivo', style: 'bold', colour: 70, scale: 2, align: 'left', palette: 'vga' };
      const page = await openPlayground(c);
      const ttf = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf';
      const cases = [
        ['DejaVuSans.ttf', fs.readFileSync(ttf), `a palette has 768 bytes, this has ${fs.statSync(ttf).size}`],
        ['ocho.pal', Buffer.alloc(768, 64), 'a palette has values 0 to 63, this has 64'],
      ];
      for (const [name, bytes, words] of cases) {
        await page.setInputFiles('#palette-file', { name, mimeType: 'application/octet-stream', buffer: bytes });
        const said = `${name}: ${words}; the palette stays as it was.`;
        await page.waitForFunction((said) => document.getElementById('status').textContent == said, said);
        assert.equal(await page.inputValue('#palette'), 'vga');
        assert.ok(samePng(await downloadPng(page), runRender(c, 'png')), `the palette before stays after ${name}`);
      }
      await page.setInputFiles('#palette-file', { name: 'mía.pal', mimeType: 'application/octet-stream',
                                                  buffer: fs.readFileSync(path.join(assets, 'tex.pal')) });
      await page.waitForFunction(() => document.getElementById('status').textContent == 'The palette is now mía.pal.');
      assert.equal(await page.evaluate(() => { const s = document.getElementById('palette'); return s.options[s.selectedIndex].textContent; }),
                   'mía.pal');
      assert.deepEqual(await page.evaluate(() => ['font-file', 'palette-file'].map((id) => document.getElementById(id).accept != '')),
                       [true, true], 'the pickers say what they take');
      await page.close();
    });

    test('the characters the font lacks are named', async () => {
      const page = await openPlayground({ text: 'Hola', style: 'shadowed', colour: 24, scale: 2, align: 'left' });
      assert.ok(await page.locator('#missing').isHidden(), 'none missing');
      await page.fill('#text', 'À la Îsla, Õ ☃ 中 ¿y ñ? À');
      await page.waitForFunction(() => !document.getElementById('missing').hidden);
      assert.equal(await page.textContent('#missing'), 'The font vga has no À Î Õ ☃ 中: they show as its replacement glyph.');
      await page.check('input[name=font][value=broadway]');
      await page.fill('#text', 'año ☃');
      await page.waitForFunction(() => /broadway has no ☃: it shows/.test(document.getElementById('missing').textContent));
      await page.close();
    });

    test('long text wraps to the frame, or to the width set, as textfx-render -w does', async () => {
      const text = 'Una línea muy larga que no cabe en el marco de la página '.repeat(3).trim();
      const c = { text, style: 'shadowed', colour: 24, scale: 2, align: 'centre' };
      const page = await newPage(web.browser, kDesktop);
      await page.goto(`${web.origin}/playground.html${hashOf(c).replace('wrap=none', 'wrap=frame')}`);
      await page.waitForFunction(() => Number(document.body.dataset.renders) >= 1);
      const room = await frameRoom(page);
      const wrapped = await downloadPng(page);
      assert.ok(samePng(wrapped, runRender({ ...c, wrap: room }, 'png')), `-w ${room}`);
      assert.ok(decodeIndexedPng(wrapped).width <= room);
      assert.deepEqual(await page.evaluate(() => [document.documentElement.scrollWidth, document.getElementById('frame').scrollWidth]),
                       await page.evaluate(() => [document.documentElement.clientWidth, document.getElementById('frame').clientWidth]),
                       'nothing to scroll sideways');
      await page.selectOption('#wrap', 'width');
      await page.fill('#wrap-width', '300');
      await page.waitForFunction(() => /wrap=300/.test(location.hash));
      assert.ok(samePng(await downloadPng(page), runRender({ ...c, wrap: 300 }, 'png')), '-w 300');
      await page.close();
    });

    test('the download is named after the text, and empty text makes no picture', async () => {
      const page = await openPlayground({ text: '¡Hola, Mundo! 2027', style: 'bold', colour: 28, scale: 2, align: 'left' });
      assert.equal((await downloadFile(page)).name, 'hola-mundo-2027.png');
      await page.fill('#text', '   ');
      await page.waitForFunction(() => document.getElementById('download').disabled);
      assert.equal(await page.textContent('#status'), 'Type some text above to make a picture.');
      assert.ok(await page.locator('#picture').isHidden());
      assert.deepEqual(await page.evaluate(() => ['copy', 'copy-ansi', 'copy-picture'].map((id) => document.getElementById(id).disabled)),
                       [true, true, true]);
      await page.fill('#text', '¿?');
      await page.waitForFunction(() => !document.getElementById('download').disabled);
      assert.equal((await downloadFile(page)).name, 'textfx.png');
      await page.close();
    });

    test('Copy the picture puts the PNG\'s pixels on the clipboard', async () => {
      const c = { text: 'Imagen', style: 'italic', colour: 25, scale: 2, align: 'left' };
      const page = await openPlayground(c);
      await allowClipboard(page);
      await page.click('#copy-picture');
      await page.waitForFunction(() => /^Copied the picture/.test(document.getElementById('status').textContent));
      // Firefox's clipboard gives no pictures back to a page here.
      if (isFirefox) {
        await page.close();
        return;
      }
      await page.evaluate(async () => {
        const [item] = await navigator.clipboard.read();
        const bitmap = await createImageBitmap(await item.getType('image/png'));
        const canvas = document.createElement('canvas');
        canvas.id = 'pasted';
        canvas.width = bitmap.width;
        canvas.height = bitmap.height;
        canvas.getContext('2d').drawImage(bitmap, 0, 0);
        document.body.append(canvas);
      });
      assertSamePicture(await canvasRgba(page, 'pasted'), decodeIndexedPng(runRender(c, 'png')), 'the clipboard\'s picture');
      await page.close();
    });

    // No browser here has a share sheet: one stands in for it, taking files.
    test('Share shows where the browser can share files, and shares the PNG named after the text', async () => {
      const c = { text: 'Compartir', style: 'quad', colour: 22, scale: 2, align: 'left' };
      const page = await openPlayground(c);
      assert.ok(await page.locator('#share').isHidden(), 'no share sheet, no Share');
      const other = await newPage(web.browser, kPhone);
      await other.addInitScript(() => {
        navigator.canShare = (data) => Boolean(data && data.files && data.files.every((f) => f instanceof File));
        navigator.share = (data) => {
          window.shared = data.files.map((f) => f.arrayBuffer().then((b) => ({ name: f.name, type: f.type, bytes: Array.from(new Uint8Array(b)) })));
          return Promise.resolve();
        };
      });
      await other.goto(`${web.origin}/playground.html${hashOf(c)}`);
      await other.waitForFunction(() => Number(document.body.dataset.renders) >= 1);
      await tap(other, '#share');
      await other.waitForFunction(() => document.getElementById('status').textContent == 'Shared compartir.png.');
      const [file] = await other.evaluate(() => Promise.all(window.shared));
      assert.deepEqual([file.name, file.type], ['compartir.png', 'image/png']);
      assert.ok(samePng(Buffer.from(file.bytes), runRender(c, 'png')));
      await page.close();
      await other.close();
    });

    test('a dark page at 320 pixels wide, with nothing to scroll sideways', async () => {
      for (const options of [{ ...kPhone, viewport: { width: 320, height: 640 } }, kDesktop]) {
        const page = await newPage(web.browser, options);
        await page.goto(`${web.origin}/playground.html`);
        await page.waitForFunction(() => Number(document.body.dataset.renders) >= 1);
        const seen = await page.evaluate(() => ({ scheme: getComputedStyle(document.documentElement).colorScheme,
                                                  wide: document.documentElement.scrollWidth, room: document.documentElement.clientWidth }));
        assert.equal(seen.scheme, 'dark');
        assert.equal(seen.wide, seen.room, `${options.viewport.width} px wide`);
        assert.deepEqual(page.problems, []);
        await page.close();
      }
    });
  },

  access() {
    for (const [name, options] of [['desktop', kDesktop], ['phone', kPhone]]) {
      test(`${name}: axe-core finds nothing on either page`, async () => {
        for (const address of ['/index.html', '/playground.html']) {
          const page = await newPage(web.browser, options);
          await page.goto(`${web.origin}${address}`);
          await page.waitForFunction(() => document.body.dataset.screens || document.body.dataset.renders);
          assert.deepEqual(await accessibilityViolations(page), [], address);
          assert.deepEqual(page.problems, [], address);
          await page.close();
        }
      });
    }

    test('both pages carry the policy themselves, served without it as python3 -m http.server serves them', async () => {
      const bare = await startServer(root, { policy: false });
      try {
        for (const address of ['/index.html', '/playground.html']) {
          const page = await newPage(web.browser, kDesktop);
          const response = await page.goto(`${bare.origin}${address}`);
          assert.equal(response.headers()['content-security-policy'], undefined, address);
          const own = await page.evaluate(() =>
            document.querySelector('meta[http-equiv="Content-Security-Policy"]')?.content ?? null);
          assert.equal(own, kPolicy, address);
          // Chromium holds the page to it: an inline script is refused.
          const inline = await page.evaluate(() => new Promise((resolve) => {
            document.addEventListener('securitypolicyviolation', (e) => resolve(e.violatedDirective), { once: true });
            const script = document.createElement('script');
            script.textContent = 'window.inlineRan = true;';
            document.head.append(script);
            if (window.inlineRan) resolve('ran');
          }));
          assert.match(inline, /^script-src/, address);
          await page.close();
        }
      } finally {
        await bare.close();
      }
    });

    test('each label is on the line of its control or just above it, on a phone and on a desktop', async () => {
      for (const options of [kPhone, kDesktop]) {
        const page = await newPage(web.browser, options);
        await page.goto(`${web.origin}/playground.html`);
        await page.waitForFunction(() => Number(document.body.dataset.renders) >= 1);
        const apart = await page.evaluate(() => Array.from(document.querySelectorAll('label[for]')).filter((label) => {
          const a = label.getBoundingClientRect(), b = document.getElementById(label.htmlFor).getBoundingClientRect();
          const middle = (a.top + a.bottom) / 2;
          const above = Math.abs(a.left - b.left) < 2 && b.top >= a.bottom - 1 && b.top - a.bottom < 12;
          return !above && (middle < b.top || middle > b.bottom);
        }).map((label) => label.textContent));
        assert.deepEqual(apart, [], `${options.viewport.width} px wide`);
        await page.close();
      }
    });

    test('the picture stays in view as the settings scroll, on a phone either way up and on a desktop', async () => {
      const kLandscape = { ...kPhone, viewport: { width: 844, height: 390 } };
      for (const options of [kPhone, kLandscape, kDesktop]) {
        const page = await newPage(web.browser, options);
        await page.goto(`${web.origin}/playground.html`);
        await page.waitForFunction(() => Number(document.body.dataset.renders) >= 1);
        await page.focus('#scale');
        const box = await page.locator('#picture').boundingBox();
        assert.ok(box.y >= 0 && box.y + box.height <= options.viewport.height, `${options.viewport.width} px wide: ${box.y}`);
        await page.close();
      }
    });

    test('on a phone, its keyboard up or not, the control in use is not under the picture', async () => {
      for (const height of [844, 450, 300]) {
        const page = await newPage(web.browser, { ...kPhone, viewport: { width: 390, height } });
        await page.goto(`${web.origin}/playground.html#text=Hola%0Ados%0Atres&style=quad&scale=8`);
        await page.waitForFunction(() => Number(document.body.dataset.renders) >= 1);
        for (const id of ['text', 'colour', 'scale']) {
          await page.focus(`#${id}`);
          const seen = await page.evaluate((id) => {
            const box = document.getElementById(id).getBoundingClientRect();
            const found = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
            return found && found.id;
          }, id);
          assert.equal(seen, id, `${id}, 390 by ${height}`);
        }
        await page.close();
      }
    });

    test('the demo and the playground link to each other', async () => {
      const page = await newPage(web.browser, kDesktop);
      await page.goto(`${web.origin}/index.html`);
      await Promise.all([page.waitForURL('**/playground.html'), page.click('a[href="playground.html"]')]);
      await Promise.all([page.waitForURL('**/index.html'), page.click('a[href="index.html"]')]);
      await page.close();
    });

    test('keyboard alone: Tab to the text, type, pick a colour with the arrows', async () => {
      const page = await newPage(web.browser, kDesktop);
      await page.goto(`${web.origin}/playground.html`);
      await page.waitForFunction(() => Number(document.body.dataset.renders) >= 1);
      await page.focus('#text');
      await page.keyboard.press('Control+a');
      await page.keyboard.type('Teclado');
      await page.focus('#swatches button[tabindex="0"]');
      await page.keyboard.press('ArrowRight');
      await page.keyboard.press('ArrowDown');
      // Down is a row down, as many swatches as the grid shows in a row.
      const columns = await page.evaluate(() => {
        const swatches = Array.from(document.querySelectorAll('#swatches button'), (b) => b.getBoundingClientRect().top);
        return swatches.filter((top) => top == swatches[0]).length;
      });
      const hash = new URLSearchParams(new URL(page.url()).hash.slice(1));
      assert.equal(hash.get('text'), 'Teclado');
      assert.equal(hash.get('colour'), String(24 + 1 + columns));
      assert.match(await page.evaluate(() => document.activeElement.getAttribute('aria-label')), new RegExp(`^${25 + columns}: `));
      for (const [id, typed, used] of [['colour', '300', '255'], ['colour', '-4', '0'], ['background-index', '999', '255']]) {
        await page.focus(`#${id}`);
        await page.keyboard.press('Control+a');
        await page.keyboard.type(typed);
        await page.keyboard.press('Tab');
        assert.equal(await page.inputValue(`#${id}`), used, `${id} typed as ${typed}`);
      }
      await page.close();
    });
  },
};

if (!groups[group]) {
  console.error(`usage: node playground_test.mjs ${Object.keys(groups).join('|')}`);
  process.exit(2);
}
groups[group]();
