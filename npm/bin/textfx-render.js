#!/usr/bin/env node
// SPDX-License-Identifier: Zlib
// textfx-render for Node, over this package: the command's options for a
// still picture (style, font, colour, palette, background, alignment,
// wrapping, scale, margin, -E png or ansi, --colors, -o), with its names,
// its words for a refusal and its exit statuses (1 a bad option or value,
// 2 a file that cannot be read or written).

import { readFileSync, writeFileSync } from 'node:fs';
import { parseArgs } from 'node:util';

import { Font, TextfxError, ansi, png, styles, version } from '../index.js';

const program = 'textfx-render';

function fail(status, message) {
  process.stderr.write(`${program}: ${message}\n`);
  process.exit(status);
}

function number(option, text, min, max) {
  if (!/^[0-9]+$/.test(text) || Number(text) < min || Number(text) > max) {
    fail(1, `--${option} takes a whole number from ${min} to ${max}, not '${text}'`);
  }
  return Number(text);
}

function readFile(name) {
  try {
    return readFileSync(name === '-' ? 0 : name);
  } catch (error) {
    fail(2, `${name}: ${error.code === 'ENOENT' ? 'No such file or directory' : error.message}`);
  }
}

let parsed;
try {
  parsed = parseArgs({
    allowPositionals: true,
    options: {
      style: { type: 'string', short: 's' }, font: { type: 'string', short: 'f' },
      colour: { type: 'string', short: 'c' }, color: { type: 'string' }, palette: { type: 'string' },
      background: { type: 'string' }, align: { type: 'string' }, width: { type: 'string', short: 'w' },
      scale: { type: 'string' }, margin: { type: 'string' }, encoding: { type: 'string', short: 'E' },
      colors: { type: 'string' }, colours: { type: 'string' }, output: { type: 'string', short: 'o' },
      help: { type: 'boolean', short: 'h' }, version: { type: 'boolean' },
    },
  });
} catch (error) {
  const option = /'([^']+)'/.exec(error.message);
  fail(1, option ? `no option '${option[1]}'` : error.message);
}
const v = parsed.values;
if (v.help) {
  process.stdout.write(`usage: ${program} [-s STYLE] [-f FONT] [-c COLOUR] [--palette demo|vga|FILE] ` +
    '[--background INDEX] [--align left|centre|right] [-w WIDTH] [--scale N] [--margin N] [-E png|ansi] ' +
    '[--colors 16|256|truecolor] [-o FILE|-] [TEXT...]\n');
  process.exit(0);
}
if (v.version) {
  process.stdout.write(`${program} ${version}\n`);
  process.exit(0);
}
if (v.style === 'list') {
  process.stdout.write(styles.join('\n') + '\n');
  process.exit(0);
}
if (v.style !== undefined && !styles.includes(v.style)) fail(1, `no style '${v.style}' (see -s list)`);
const encoding = v.encoding ?? (process.stdout.isTTY && !v.output ? 'ansi' : 'png');
if (encoding !== 'png' && encoding !== 'ansi') fail(1, `-E takes png or ansi here, not '${encoding}'`);

const options = {};
if (v.style !== undefined) options.style = v.style;
const colour = v.colour ?? v.color;
if (colour !== undefined) options.colour = number('colour', colour, 0, 255);
if (v.background !== undefined) options.background = number('background', v.background, 0, 255);
if (v.align !== undefined) options.align = v.align;
if (v.width !== undefined) options.width = number('width', v.width, 1, 1 << 24);
if (v.scale !== undefined) options.scale = number('scale', v.scale, 1, 64);
if (v.margin !== undefined) options.margin = number('margin', v.margin, 0, 1 << 16);
if (v.palette !== undefined) options.palette = v.palette === 'demo' || v.palette === 'vga' ? v.palette : readFile(v.palette);

try {
  if (v.font !== undefined) {
    options.font = v.font === 'vga' || v.font === 'broadway' ? v.font : await Font.load(readFile(v.font), v.font);
  }
  const text = parsed.positionals.length ? parsed.positionals.join(' ') : readFile('-').toString('utf8');
  const out = encoding === 'png' ? png(text, options)
                                 : ansi(text, { ...options, colors: v.colors ?? v.colours ?? 'truecolor' });
  if (v.output && v.output !== '-') {
    try {
      writeFileSync(v.output, out);
    } catch (error) {
      fail(2, `${v.output}: ${error.message}`);
    }
  } else {
    process.stdout.write(out);
  }
} catch (error) {
  if (!(error instanceof TextfxError)) throw error;
  fail(/^[^ ]+: /.test(error.message) && v.font && error.message.startsWith(v.font) ? 2 : 1, error.message);
}
