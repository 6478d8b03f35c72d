// SPDX-License-Identifier: Zlib
// The packed npm package as a user's project has it, installed offline from
// its tarball, against the native textfx-render (TEXTFX_RENDER): the same
// PNG for a table of settings (every chunk, and the rows the deflate stream
// holds; the stream itself is the native build's libdeflate there and our
// own deflate here), the same terminal text byte for byte, the command's
// words for its refusals, fonts from bytes gzip'd or not, the TypeScript
// types, and npx textfx-render.

import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { test } from 'node:test';
import zlib from 'node:zlib';

import { Font, TextfxError, ansi, png, render, styles, version } from 'textfx';

const command = process.env.TEXTFX_RENDER;
const terminus = '/usr/share/consolefonts/Lat15-Terminus16.psf.gz';
const text = '¡Hola, mundo!\ndos líneas';

function run(args, input) {
  return spawnSync(command, args, { input, maxBuffer: 1 << 28 });
}

// The chunks of a PNG file, IDAT's joined and inflated.
function chunks(file) {
  const out = [], data = [];
  for (let at = 8; at < file.length;) {
    const length = file.readUInt32BE(at);
    const type = file.toString('latin1', at + 4, at + 8);
    const body = file.subarray(at + 8, at + 8 + length);
    if (type === 'IDAT') data.push(body);
    else out.push(`${type} ${body.toString('hex')}`);
    at += 12 + length;
  }
  out.push(`rows ${zlib.inflateSync(Buffer.concat(data)).toString('hex')}`);
  return out;
}

const settings = [
  [{}, []],
  [{ style: 'centred-italic', font: 'broadway' }, ['-s', 'centred-italic', '-f', 'broadway']],
  [{ style: 'quad', colour: 200, margin: 3, scale: 2 }, ['-s', 'quad', '-c', '200', '--margin', '3', '--scale', '2']],
  [{ style: 'flat', background: 7, width: 40, align: 'right' },
   ['-s', 'flat', '--background', '7', '-w', '40', '--align', 'right']],
  [{ style: 'mirrored', palette: 'vga', color: 40 }, ['-s', 'mirrored', '--palette', 'vga', '-c', '40']],
  [{ style: 'dotted', scale: 3, margin: 1 }, ['-s', 'dotted', '--scale', '3', '--margin', '1']],
];

test('the styles and the version are the command\'s', () => {
  assert.deepEqual(styles, run(['-s', 'list']).stdout.toString().trim().split('\n').map((l) => l.split(/\s/)[0]));
  assert.match(run(['--version']).stdout.toString(), new RegExp(version.replaceAll('.', '\\.')));
});

for (const [options, args] of settings) {
  test(`png and ansi as textfx-render ${args.join(' ') || '(defaults)'}`, () => {
    const expected = run(['-E', 'png', ...args, text]).stdout;
    assert.deepEqual(chunks(Buffer.from(png(text, options))), chunks(expected));
    const picture = render(text, options);
    assert.deepEqual(chunks(Buffer.from(picture.png)), chunks(expected));
    assert.equal(picture.width, expected.readUInt32BE(16));
    assert.equal(picture.height, expected.readUInt32BE(20));
    assert.equal(picture.indices.length, picture.width * picture.height);
    assert.equal(ansi(text, options), run(['-E', 'ansi', ...args, text]).stdout.toString());
  });
}

test('ansi in 256 and 16 colours', () => {
  for (const colors of ['256', '16']) {
    assert.equal(ansi('Hola', { colors }), run(['-E', 'ansi', '--colors', colors, 'Hola']).stdout.toString());
  }
});

test('a font from its bytes, gzip\'d or not', { skip: !existsSync(terminus) && 'no Terminus (console-setup-linux)' },
  async () => {
    const packed = readFileSync(terminus);
    const font = await Font.load(packed, terminus);
    assert.equal(font.width, 8);
    assert.equal(font.height, 16);
    const plain = await Font.load(zlib.gunzipSync(packed));
    const expected = run(['-E', 'png', '-f', terminus, 'Hola']).stdout;
    assert.deepEqual(chunks(Buffer.from(png('Hola', { font }))), chunks(expected));
    assert.deepEqual(png('Hola', { font }), png('Hola', { font: plain }));
    font.free();
    assert.throws(() => png('a', { font }), TextfxError);
    await assert.rejects(Font.load(new Uint8Array([1, 2, 3])), /not a font format textfx reads/);
  });

test('refusals in the command\'s words', () => {
  const refusals = [
    [{ scale: 0 }, ['--scale', '0']],
    [{ width: 0 }, ['-w', '0']],
    [{ margin: 70000 }, ['--margin', '70000']],
    [{ colour: 300 }, ['-c', '300']],
    [{ background: 256 }, ['--background', '256']],
    [{ align: 'middle' }, ['--align', 'middle']],
    [{ style: 'wobbly' }, ['-s', 'wobbly']],
    [{ bogus: 1 }, ['--bogus', '1']],
  ];
  for (const [options, args] of refusals) {
    const said = run([...args, 'x']).stderr.toString().split('\n')[0].replace(/^textfx-render: /, '');
    assert.throws(() => png('x', options), (error) => error instanceof TextfxError && error.message === said,
                  `${args.join(' ')}: ${said}`);
  }
  assert.throws(() => ansi('x', { colors: '8' }),
                { message: run(['-E', 'ansi', '--colors', '8', 'x']).stderr.toString().split('\n')[0].slice(15) });
});

test('npx textfx-render draws what textfx-render draws', () => {
  const args = ['-s', 'bold-centred', '--scale', '2', 'Hola'];
  const npx = spawnSync('npx', ['--offline', '--no', '--', 'textfx-render', ...args], { maxBuffer: 1 << 26 });
  assert.equal(npx.status, 0, npx.stderr.toString());
  assert.deepEqual(chunks(npx.stdout), chunks(run(['-E', 'png', ...args]).stdout));
  const bad = spawnSync('npx', ['--offline', '--no', '--', 'textfx-render', '--scale', '0', 'x']);
  assert.equal(bad.status, 1);
  assert.equal(bad.stderr.toString().split('\n')[0], run(['--scale', '0', 'x']).stderr.toString().split('\n')[0]);
});

test('the TypeScript types declare what the module exports', async () => {
  const module = await import('textfx');
  const types = readFileSync('node_modules/textfx/index.d.ts', 'utf8');
  for (const name of Object.keys(module)) assert.match(types, new RegExp(`export (const|class|function) ${name}\\b`));
  assert.ok(execFileSync('node', ['-e', 'import("textfx").then((t) => process.stdout.write(typeof t.png))']).toString()
              === 'function');
});
