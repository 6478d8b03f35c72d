// SPDX-License-Identifier: Zlib
// textfx: bitmap text in the textfx demo's ten styles, as a PNG file, palette
// indices or terminal text. A thin layer over the textfx library built as
// WebAssembly (textfx-wasm.wasm, inside this package): the picture is
// tfx_render_png's, textfx-render's own, and the options have
// textfx-render's long options' names and its refusals' words.

import createTextfxModule from './textfx-wasm.mjs';

const wasmUrl = new URL('./textfx-wasm.wasm', import.meta.url);

// The package's own .wasm, read from beside this file: the file system in
// Node, a fetch of the same origin in a browser. Nothing else is loaded.
async function wasmBytes() {
  if (typeof process === 'object' && process.versions && process.versions.node) {
    const { readFile } = await import('node:fs/promises');
    return readFile(wasmUrl);
  }
  const response = await fetch(wasmUrl);
  if (!response.ok) throw new Error(`textfx: ${wasmUrl} could not be loaded (${response.status})`);
  return new Uint8Array(await response.arrayBuffer());
}

const wasm = await createTextfxModule({ wasmBinary: await wasmBytes() });
const encoder = new TextEncoder();
const decoder = new TextDecoder();

/** A refusal: a setting textfx-render refuses, or a font or picture the library cannot make. */
export class TextfxError extends Error {
  constructor(message) {
    super(message);
    this.name = 'TextfxError';
  }
}

function cString(pointer) {
  const heap = wasm.HEAPU8;
  let end = pointer;
  while (heap[end]) end++;
  return decoder.decode(heap.subarray(pointer, end));
}

function errorText(code) {
  return cString(wasm._tfx_error_text(code));
}

/** The version of textfx this package was made from. */
export const version = cString(wasm._textfx_version());

/** textfx-render's style names, in the order of the demo's sample page. */
export const styles = Object.freeze(
  Array.from({ length: wasm._tfx_picture_style_count() }, (_, n) => cString(wasm._tfx_picture_style_name(n))));

// Bytes copied into the module's memory, freed by the caller.
function copyIn(bytes) {
  const pointer = wasm._malloc(Math.max(bytes.length, 1));
  if (!pointer) throw new TextfxError(errorText(7));
  wasm.HEAPU8.set(bytes, pointer);
  return pointer;
}

const fonts = new FinalizationRegistry((handle) => wasm._tfx_font_free(handle));

/** A font the library reads; free() gives its memory back at once. */
export class Font {
  #handle;

  constructor(handle, name) {
    this.#handle = handle;
    this.name = name;
    fonts.register(this, handle, this);
  }

  /** One of the two built-in fonts, "vga" or "broadway". */
  static builtin(name) {
    if (name !== 'vga' && name !== 'broadway') throw new TextfxError(`no built-in font '${name}' (vga or broadway)`);
    const text = copyIn(encoder.encode(`${name}\0`));
    const handle = wasm._tfx_font_builtin(text);
    wasm._free(text);
    if (!handle) throw new TextfxError(errorText(7));
    return new Font(handle, name);
  }

  /** A font from the bytes of its file: PSF1, PSF2, BDF, PCF, a raw or VGA
   * table, gzip'd or not (unpacked with the platform's DecompressionStream,
   * as the WebAssembly build has no gzip of its own). */
  static async load(bytes, name = '<bytes>') {
    let data = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
    if (data.length >= 2 && data[0] === 0x1f && data[1] === 0x8b) {
      try {
        const stream = new Blob([data]).stream().pipeThrough(new DecompressionStream('gzip'));
        data = new Uint8Array(await new Response(stream).arrayBuffer());
      } catch {
        throw new TextfxError(errorText(9));
      }
    }
    const pointer = copyIn(data);
    const error = wasm._malloc(4);
    const handle = wasm._tfx_font_load(pointer, data.length, error);
    const code = new DataView(wasm.HEAPU8.buffer).getInt32(error, true);
    wasm._free(pointer);
    wasm._free(error);
    if (!handle) throw new TextfxError(`${name}: ${errorText(code)}`);
    return new Font(handle, name);
  }

  get handle() {
    if (!this.#handle) throw new TextfxError('the font has been freed');
    return this.#handle;
  }

  get width() { return wasm._tfx_font_width(this.handle); }

  get height() { return wasm._tfx_font_height(this.handle); }

  free() {
    if (!this.#handle) return;
    fonts.unregister(this);
    wasm._tfx_font_free(this.#handle);
    this.#handle = 0;
  }
}

const ALIGNS = { left: 0, centre: 1, center: 1, right: 2 };
const COLOURS = { truecolor: 0, truecolour: 0, 256: 1, 16: 2 };
const KNOWN = new Set(['style', 'font', 'colour', 'color', 'palette', 'background', 'backdrop', 'align', 'width',
                       'scale', 'margin', 'colors', 'colours']);

function wholeNumber(option, value, min, max) {
  if (!Number.isInteger(value) || value < min || value > max) {
    throw new TextfxError(`--${option} takes a whole number from ${min} to ${max}, not '${value}'`);
  }
  return value;
}

// tfx_picture in the module's memory (wasm32: every field 4 bytes), filled
// from the options as textfx-render fills it from its own; the blocks it
// points to are listed in owned, for the caller to free.
const FIELDS = { size: 0, font: 4, style: 8, colour: 12, align: 16, width: 20, margin: 24, scale: 28,
                 background: 32, backdrop: 36, backdropWidth: 40, backdropHeight: 44, palette: 48 };
const PICTURE_BYTES = 52;

function picture(options, owned) {
  for (const key of Object.keys(options)) {
    if (!KNOWN.has(key)) throw new TextfxError(`no option '--${key}'`);
  }
  const style = options.style ?? 'shadowed';
  const name = copyIn(encoder.encode(`${style}\0`));
  owned.push(name);
  const settings = wasm._malloc(PICTURE_BYTES);
  owned.push(settings);
  if (wasm._tfx_picture_defaults(name, settings) !== 0) throw new TextfxError(`no style '${style}' (see -s list)`);
  const set = (field, value) => new DataView(wasm.HEAPU8.buffer).setInt32(settings + FIELDS[field], value, true);
  if (options.font !== undefined) {
    const font = options.font instanceof Font ? options.font : Font.builtin(options.font);
    if (!(options.font instanceof Font)) owned.push(() => font.free());
    set('font', font.handle);
  }
  const colour = options.colour ?? options.color;
  if (colour !== undefined) set('colour', wholeNumber('colour', colour, 0, 255));
  if (options.background !== undefined) set('background', wholeNumber('background', options.background, 0, 255));
  if (options.align !== undefined) {
    if (!(options.align in ALIGNS)) throw new TextfxError(`--align takes left, centre or right, not '${options.align}'`);
    set('align', ALIGNS[options.align]);
  }
  if (options.width !== undefined) set('width', wholeNumber('width', options.width, 1, 1 << 24));
  if (options.scale !== undefined) set('scale', wholeNumber('scale', options.scale, 1, 64));
  if (options.margin !== undefined) set('margin', wholeNumber('margin', options.margin, 0, 1 << 16));
  if (options.palette !== undefined) {
    const rgb = wasm._malloc(768);
    owned.push(rgb);
    let ok;
    if (typeof options.palette === 'string') {
      const paletteName = copyIn(encoder.encode(`${options.palette}\0`));
      owned.push(paletteName);
      ok = wasm._tfx_palette_builtin(paletteName, rgb);
      if (!ok) throw new TextfxError(`--palette: no palette '${options.palette}' (demo, vga, or a file's bytes)`);
    } else {
      const bytes = copyIn(options.palette);
      owned.push(bytes);
      ok = wasm._tfx_palette_load(bytes, options.palette.length, rgb);
      if (!ok) throw new TextfxError(`--palette: ${options.palette.length} bytes, where a palette has 768`);
    }
    set('palette', rgb);
  }
  if (options.backdrop !== undefined) {
    if (options.background !== undefined) throw new TextfxError('--background and --backdrop exclude each other');
    const { indices, width, height } = options.backdrop;
    if (!Number.isInteger(width) || !Number.isInteger(height) || width < 1 || height < 1 || !indices ||
        indices.length < width * height) {
      throw new TextfxError(`--backdrop: a picture of width x height palette indices, not ${width}x${height}`);
    }
    const pixels = copyIn(indices);
    owned.push(pixels);
    set('backdrop', pixels);
    set('backdropWidth', width);
    set('backdropHeight', height);
  }
  return settings;
}

// Runs one of the tfx_render_ calls: call(settings, text, length) with the
// options' picture and the text in the module's memory.
function withPicture(text, options, call) {
  const owned = [];
  try {
    const settings = picture(options, owned);
    const bytes = encoder.encode(String(text));
    const pointer = copyIn(bytes);
    owned.push(pointer);
    const code = call(settings, pointer, bytes.length, owned);
    if (code !== 0) throw new TextfxError(errorText(code));
  } finally {
    for (const item of owned) {
      if (typeof item === 'function') item();
      else wasm._free(item);
    }
  }
}

// A block the library malloc'd, copied out and freed.
function takeBlock(pointerAt, sizeAt) {
  const view = new DataView(wasm.HEAPU8.buffer);
  const pointer = view.getUint32(pointerAt, true), size = view.getUint32(sizeAt, true);
  const bytes = wasm.HEAPU8.slice(pointer, pointer + size);
  wasm._free(pointer);
  return bytes;
}

/** The PNG file of the text, as textfx-render -E png writes it. */
export function png(text, options = {}) {
  let out;
  withPicture(text, options, (settings, pointer, length, owned) => {
    const result = wasm._malloc(8);
    owned.push(result);
    const code = wasm._tfx_render_png(settings, pointer, length, result, result + 4);
    if (code === 0) out = takeBlock(result, result + 4);
    return code;
  });
  return out;
}

/** The picture of the text: its size, the PNG file's bytes, the palette
 * indices row by row, the 256 colours as red, green, blue, and the index
 * that stands for no colour (-1 for none). */
export function render(text, options = {}) {
  let picture;
  withPicture(text, options, (settings, pointer, length, owned) => {
    const result = wasm._malloc(16 + 768);
    owned.push(result);
    const code = wasm._tfx_render_indices(settings, pointer, length, result, result + 4, result + 8, result + 16,
                                         result + 12);
    if (code !== 0) return code;
    const view = new DataView(wasm.HEAPU8.buffer);
    const width = view.getUint32(result + 4, true), height = view.getUint32(result + 8, true);
    const transparent = view.getInt32(result + 12, true);
    const indices = wasm.HEAPU8.slice(view.getUint32(result, true), view.getUint32(result, true) + width * height);
    wasm._free(view.getUint32(result, true));
    const palette = wasm.HEAPU8.slice(result + 16, result + 16 + 768);
    picture = { width, height, indices, palette, transparent };
    return 0;
  });
  picture.png = png(text, options);
  return picture;
}

/** The picture as textfx-render -E ansi writes it: half-block characters
 * with colour codes (options.colors: "truecolor", "256" or "16"). */
export function ansi(text, options = {}) {
  const { colors, colours, ...rest } = options;
  const depth = String(colors ?? colours ?? 'truecolor');
  if (!(depth in COLOURS)) throw new TextfxError(`--colors takes 16, 256 or truecolor, not '${depth}'`);
  let out;
  withPicture(text, rest, (settings, pointer, length, owned) => {
    const result = wasm._malloc(8);
    owned.push(result);
    const code = wasm._tfx_render_ansi(settings, pointer, length, COLOURS[depth], result, result + 4);
    if (code === 0) out = decoder.decode(takeBlock(result, result + 4));
    return code;
  });
  return out;
}
