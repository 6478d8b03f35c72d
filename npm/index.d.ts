// SPDX-License-Identifier: Zlib
/** textfx-render's style names, in the order of the demo's sample page. */
export const styles: readonly string[];
/** The version of textfx this package was made from. */
export const version: string;

/** A setting textfx-render refuses, or a font or picture the library cannot make. */
export class TextfxError extends Error {}

/** A font the library reads. */
export class Font {
  /** One of the two built-in fonts. */
  static builtin(name: 'vga' | 'broadway'): Font;
  /** A font from its file's bytes: PSF1, PSF2, BDF, PCF, a raw or VGA table, gzip'd or not. */
  static load(bytes: Uint8Array | ArrayBuffer, name?: string): Promise<Font>;
  readonly name: string;
  /** The cell's size in pixels. */
  readonly width: number;
  readonly height: number;
  /** Gives the font's memory back now rather than when it is collected. */
  free(): void;
}

/** textfx-render's options, by its long options' names. */
export interface Options {
  /** One of styles; default "shadowed". */
  style?: string;
  font?: Font | 'vga' | 'broadway';
  /** A palette index 0-255; default the style's. */
  colour?: number;
  color?: number;
  /** "demo" (the default), "vga", or a palette file's 768 bytes of 6-bit red, green, blue. */
  palette?: 'demo' | 'vga' | Uint8Array;
  /** The index under the text; default transparent. */
  background?: number;
  /** A picture of palette indices laid under the text from the top left, repeated. */
  backdrop?: { indices: Uint8Array; width: number; height: number };
  /** Default: the style's (the centred styles centre). */
  align?: 'left' | 'centre' | 'center' | 'right';
  /** Wrap the lines at so many pixels. */
  width?: number;
  /** 1 to 64. */
  scale?: number;
  /** Pixels on every side. */
  margin?: number;
}

export interface AnsiOptions extends Options {
  colors?: 'truecolor' | 'truecolour' | '256' | '16' | 256 | 16;
  colours?: AnsiOptions['colors'];
}

export interface Picture {
  width: number;
  height: number;
  /** The PNG file, as textfx-render -E png writes it. */
  png: Uint8Array;
  /** width x height palette indices, row by row. */
  indices: Uint8Array;
  /** 256 colours, red, green, blue. */
  palette: Uint8Array;
  /** The index that stands for no colour; -1 for none. */
  transparent: number;
}

export function render(text: string, options?: Options): Picture;
export function png(text: string, options?: Options): Uint8Array;
export function ansi(text: string, options?: AnsiOptions): string;
