// SPDX-License-Identifier: Zlib
// What the browser tests share: the checks for what they need (exiting with
// 77, after saying why, where something is missing), a static server on
// 127.0.0.1 that answers with the page's strict content security policy,
// Debian's Chromium or Firefox ESR driven by Playwright (Chromium over its
// own protocol, Firefox over WebDriver BiDi, which Debian's build speaks
// without Playwright's patched one), and pages that record every script
// error and console message.
//
// Environment: TEXTFX_WEB_DIR the web build's folder, TEXTFX_BROWSER
// chromium (the default) or firefox, CHROMIUM and FIREFOX the browsers
// (else found on PATH).

import { createRequire } from 'node:module';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before } from 'node:test';

export const kSkip = 77;

// The policy the manual gives for serving the pages.
export const kPolicy = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; " +
    "img-src 'self' data: blob:; connect-src 'self' blob:; worker-src 'self' blob:";

// Everything the demo's page and the playground load but the demo's data
// files.
export const kPageFiles = ['index.html', 'page.css', 'textfx.js', 'textfx.wasm'];
export const kPlaygroundFiles = ['playground.html', 'playground.css', 'playground.js', 'playground.wasm'];

export function skip(reason) {
  console.log(`skipped: ${reason}`);
  process.exit(kSkip);
}

export function findOnPath(names) {
  for (const folder of (process.env.PATH || '/usr/bin:/bin').split(':')) {
    for (const name of names) {
      const candidate = path.join(folder, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {}
    }
  }
  return null;
}

export const webDir = process.env.TEXTFX_WEB_DIR;

export const browserName = process.env.TEXTFX_BROWSER || 'chromium';
export const isFirefox = browserName == 'firefox';

const kBrowsers = {
  chromium: { variable: 'CHROMIUM', names: ['chromium', 'chromium-browser', 'google-chrome'], package: 'chromium' },
  firefox: { variable: 'FIREFOX', names: ['firefox-esr', 'firefox'], package: 'firefox-esr' },
};

// Skips unless the browser, Playwright and the named files of the web
// build are all there; returns what launchBrowser takes.
export function requireBrowser(files) {
  if (files.length && !webDir) skip('TEXTFX_WEB_DIR must be set');
  for (const name of files) {
    if (!fs.existsSync(path.join(webDir, name)))
      skip(`no web build (${path.join(webDir, name)} is missing; emscripten not installed?)`);
  }
  const kind = kBrowsers[browserName];
  if (!kind) skip(`TEXTFX_BROWSER must be chromium or firefox, not ${browserName}`);
  const executablePath = process.env[kind.variable] || findOnPath(kind.names);
  if (!executablePath) skip(`no ${browserName} (install ${kind.package}, or set ${kind.variable})`);
  try {
    const playwright = createRequire(import.meta.url)('playwright-core');
    return { type: playwright[browserName], executablePath };
  } catch {
    skip('playwright-core is not installed (npm ci in tests/web)');
  }
}

// A fresh folder to serve, with the named files of the web build linked in.
export function makeServedRoot(files) {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'textfx-web-'));
  for (const name of files) fs.symlinkSync(path.resolve(webDir, name), path.join(root, name));
  return root;
}

const kTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.png': 'image/png',
};

// Serves root's files, every answer under kPolicy unless policy is false
// (as a plain static server, python3 -m http.server, serves them). Resolves
// to { origin, close }.
export function startServer(root, { policy = true } = {}) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = path.join(root, path.normalize(name));
    if (policy) response.setHeader('Content-Security-Policy', kPolicy);
    if (!file.startsWith(root) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => resolve({
      origin: `http://127.0.0.1:${server.address().port}`,
      close: () => new Promise((done) => { server.closeAllConnections(); server.close(done); }),
    }));
  });
}

// Firefox's clipboard is read without the paste menu it shows a person,
// so a test can read back what the page copied. A Firefox launched for
// touch has a finger for its pointer (no hover, coarse), which it reports
// to the page's media queries: Playwright cannot emulate a touch screen
// in Firefox over BiDi, context by context, as it does in Chromium.
let launched = null;
export async function launchBrowser(engine, { touch = false } = {}) {
  launched = engine;
  const { type, executablePath } = engine;
  if (isFirefox) {
    const pointer = touch ? { 'ui.primaryPointerCapabilities': 1, 'ui.allPointerCapabilities': 1 } : {};
    return type.launch({ channel: 'moz-firefox', executablePath, headless: true,
                         firefoxUserPrefs: { 'dom.events.testing.asyncClipboard': true, ...pointer } });
  }
  const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
  return type.launch({ executablePath, headless: true, args });
}

// The Firefox for pages with hasTouch, launched when first asked for.
let touchFirefox = null;

async function closeTouchFirefox() {
  if (touchFirefox) await (await touchFirefox).close();
  touchFirefox = null;
}

// Serves root and launches the browser before the file's tests; after them
// closes both and removes root and the other folders named. The returned
// object's origin and browser are set while the tests run.
export function serveForTests(root, engine, folders = []) {
  const session = {};
  let server;
  before(async () => {
    server = await startServer(root);
    session.origin = server.origin;
    session.browser = await launchBrowser(engine);
  });
  after(async () => {
    if (session.browser) await session.browser.close();
    await closeTouchFirefox();
    if (server) await server.close();
    for (const folder of [root, ...folders]) fs.rmSync(folder, { recursive: true, force: true });
  });
  return session;
}

// Scans the page with axe-core, its default rules and the best practices
// among them; returns the violations, each as its rule and the places, and
// the targets too small that axe could not rule on (its "incomplete"
// target-size), which a finger may miss as well.
export async function accessibilityViolations(page) {
  const { default: AxeBuilder } = await import('@axe-core/playwright');
  const results = await new AxeBuilder({ page }).analyze();
  const unsure = results.incomplete.filter((v) => v.id == 'target-size');
  return [...results.violations, ...unsure].map((v) => `${v.id}: ${v.help} (${v.nodes.map((n) => n.target.join(' ')).join(', ')})`);
}

// A new page in a context of its own (options as browser.newContext's),
// whose `problems` collects script errors and console messages of every
// kind, a policy's refusals among them, and whose `requests` collects every
// URL it asked for.
export async function newPage(browser, options = {}) {
  if (isFirefox && options.hasTouch) browser = await (touchFirefox ||= launchBrowser(launched, { touch: true }));
  const context = await browser.newContext(options);
  const page = await context.newPage();
  page.touch = Boolean(options.hasTouch) && !isFirefox;
  page.problems = [];
  page.requests = [];
  page.on('pageerror', (error) => page.problems.push(`error: ${error}`));
  page.on('console', (message) => page.problems.push(`console ${message.type()}: ${message.text()}`));
  page.on('request', (request) => page.requests.push(request.url()));
  const close = page.close.bind(page);
  page.close = async () => { await close(); await context.close(); };
  return page;
}

// The pixels of the canvas with the given id, as RGBA, read through a copy
// so the page's own canvas is never read back. Resolves to
// { width, height, rgba }.
export async function canvasRgba(page, id) {
  const encoded = await page.evaluate((id) => {
    const shown = document.getElementById(id);
    const canvas = document.createElement('canvas');
    canvas.width = shown.width;
    canvas.height = shown.height;
    const context = canvas.getContext('2d', { willReadFrequently: true });
    context.drawImage(shown, 0, 0);
    const data = context.getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < data.length; ++i) text += String.fromCharCode(data[i]);
    return { width: canvas.width, height: canvas.height, rgba: btoa(text) };
  }, id);
  return { width: encoded.width, height: encoded.height, rgba: Buffer.from(encoded.rgba, 'base64') };
}

// A tap on a touch screen, else a click; Playwright has no touch input for
// Firefox over WebDriver BiDi, so there it is a click too.
export async function tap(page, selector) {
  if (page.touch) await page.tap(selector);
  else await page.click(selector);
}
