// SPDX-License-Identifier: Zlib
// What the browser tests share: the checks for what they need (exiting with
// 77, after saying why, where something is missing), a static server on
// 127.0.0.1 that answers with the page's strict content security policy,
// Debian's Chromium driven by Playwright, and pages that record every
// script error and console message.
//
// Environment: TEXTFX_WEB_DIR the web build's folder, CHROMIUM the browser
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

// Skips unless the browser, Playwright and the named files of the web
// build are all there; returns Playwright's chromium.
export function requireBrowser(files) {
  if (files.length && !webDir) skip('TEXTFX_WEB_DIR must be set');
  for (const name of files) {
    if (!fs.existsSync(path.join(webDir, name)))
      skip(`no web build (${path.join(webDir, name)} is missing; emscripten not installed?)`);
  }
  const chromiumPath = process.env.CHROMIUM || findOnPath(['chromium', 'chromium-browser', 'google-chrome']);
  if (!chromiumPath) skip('no Chromium (install chromium, or set CHROMIUM)');
  try {
    const { chromium } = createRequire(import.meta.url)('playwright-core');
    return { chromium, chromiumPath };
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
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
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

export async function launchBrowser(chromium, chromiumPath) {
  const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
  return chromium.launch({ executablePath: chromiumPath, headless: true, args });
}

// Serves root and launches the browser before the file's tests; after them
// closes both and removes root and the other folders named. The returned
// object's origin and browser are set while the tests run.
export function serveForTests(root, chromium, chromiumPath, folders = []) {
  const session = {};
  let server;
  before(async () => {
    server = await startServer(root);
    session.origin = server.origin;
    session.browser = await launchBrowser(chromium, chromiumPath);
  });
  after(async () => {
    if (session.browser) await session.browser.close();
    if (server) await server.close();
    for (const folder of [root, ...folders]) fs.rmSync(folder, { recursive: true, force: true });
  });
  return session;
}

// Scans the page with axe-core, its default rules and the best practices
// among them; returns the violations, each as its rule and the places.
export async function accessibilityViolations(page) {
  const { default: AxeBuilder } = await import('@axe-core/playwright');
  const results = await new AxeBuilder({ page }).analyze();
  return results.violations.map((v) => `${v.id}: ${v.help} (${v.nodes.map((n) => n.target.join(' ')).join(', ')})`);
}

// A new page in a context of its own (options as browser.newContext's),
// whose `problems` collects script errors and console messages of every
// kind, a policy's refusals among them, and whose `requests` collects every
// URL it asked for.
export async function newPage(browser, options = {}) {
  const context = await browser.newContext(options);
  const page = await context.newPage();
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
