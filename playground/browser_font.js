// SPDX-License-Identifier: Zlib
// TrueType, OpenType and WOFF fonts on the playground, whose WebAssembly
// has no FreeType: the browser's own FontFace loads the file, a canvas
// draws each character at the chosen size in pixels, and a pixel is lit
// where the drawing's alpha is at least half. The glyphs, with their
// advances and their offsets from the baseline, become a BDF font, which
// the library reads as it reads any other. This is the browser's
// rasteriser and hinting, not FreeType's monochrome hinting as in
// textfx-render: the same font at the same size can come out pixels apart.

var playBrowser = {
  face: null,       // the FontFace of the file in use, or null
  cmap: null,       // whether its cmap maps a code point, where that can be read
  family: '',
  pixels: 0,        // the size its glyphs were drawn at
  drawn: new Set(), // the characters drawn, as strings
  serial: 0,
};

// Printable ASCII and Latin-1, drawn whatever the text, so that the font
// file made holds what a text is most likely to be typed in next.
var kBrowserRepertoire = (function () {
  var characters = [];
  for (var c = 0x20; c < 0x7F; ++c) characters.push(String.fromCodePoint(c));
  for (var c = 0xA0; c < 0x100; ++c) characters.push(String.fromCodePoint(c));
  return characters;
})();

// Whether the bytes are a font only the browser reads here: an sfnt
// (TrueType, OpenType, a collection) or WOFF, WOFF2.
function playIsBrowserFont(bytes) {
  var tag = String.fromCharCode(bytes[0], bytes[1], bytes[2], bytes[3]);
  return tag == '\0\u0001\0\0' || tag == 'OTTO' || tag == 'true' || tag == 'ttcf' || tag == 'wOFF' || tag == 'wOF2';
}

function playBrowserSize() {
  var size = Math.round(Number(playElement('font-size').value));
  return size >= 4 && size <= 128 ? size : 16;
}

// Loads the file's bytes as the font in use; rejects where the browser
// reads no font in them.
function playBrowserFontLoad(bytes) {
  var family = 'textfx-dropped-' + ++playBrowser.serial;
  var face = new FontFace(family, bytes);
  return face.load().then(function (loaded) {
    if (playBrowser.face) document.fonts.delete(playBrowser.face);
    document.fonts.add(loaded);
    playBrowser.face = loaded;
    playBrowser.family = family;
    playBrowser.cmap = playBrowserCmap(bytes);
    playBrowser.pixels = 0;
    playBrowser.drawn = new Set();
  }, function () {
    throw new Error('the browser reads no font in it');
  });
}

// The alpha of one character drawn on context in font, from (size, 2 size).
function playBrowserDraw(context, character, font, size, box) {
  context.font = font;
  context.clearRect(0, 0, box, box);
  context.fillText(character, size, 2 * size);
  var data = context.getImageData(0, 0, box, box).data;
  var alpha = new Uint8Array(box * box);
  for (var i = 0; i < alpha.length; ++i) alpha[i] = data[4 * i + 3] >= 128;
  return alpha;
}

function playBrowserSame(a, b) {
  for (var i = 0; i < a.length; ++i) if (a[i] != b[i]) return false;
  return true;
}

// Whether the font's cmap maps code to a glyph, read from an sfnt's bytes
// (a collection's first font): a function, or null where the bytes are no
// sfnt (WOFF, WOFF2, whose tables are compressed) or the cmap has no
// Unicode table of format 4 or 12.
function playBrowserCmap(bytes) {
  var view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  try {
    var start = String.fromCharCode(bytes[0], bytes[1], bytes[2], bytes[3]) == 'ttcf' ? view.getUint32(12) : 0;
    var tables = view.getUint16(start + 4), cmap = -1;
    for (var t = 0; t < tables; ++t) {
      var record = start + 12 + 16 * t;
      if (String.fromCharCode(bytes[record], bytes[record + 1], bytes[record + 2], bytes[record + 3]) == 'cmap')
        cmap = view.getUint32(record + 8);
    }
    if (cmap < 0) return null;
    var best = -1, bestRank = 0;
    for (var e = 0; e < view.getUint16(cmap + 2); ++e) {
      var platform = view.getUint16(cmap + 4 + 8 * e), encoding = view.getUint16(cmap + 6 + 8 * e);
      var at = cmap + view.getUint32(cmap + 8 + 8 * e), format = view.getUint16(at);
      var rank = format == 12 && (platform == 0 || (platform == 3 && encoding == 10)) ? 2
               : format == 4 && (platform == 0 || (platform == 3 && encoding == 1)) ? 1 : 0;
      if (rank > bestRank) best = at, bestRank = rank;
    }
    if (best < 0) return null;
    if (bestRank == 2) {
      var groups = view.getUint32(best + 12);
      return function (code) {
        for (var g = 0; g < groups; ++g) {
          var group = best + 16 + 12 * g;
          if (code >= view.getUint32(group) && code <= view.getUint32(group + 4))
            return view.getUint32(group + 8) + code - view.getUint32(group) != 0;
        }
        return false;
      };
    }
    var segments = view.getUint16(best + 6) / 2;
    return function (code) {
      if (code > 0xFFFF) return false;
      for (var k = 0; k < segments; ++k) {
        var end = view.getUint16(best + 14 + 2 * k);
        if (code > end) continue;
        var first = view.getUint16(best + 16 + 2 * segments + 2 * k);
        if (code < first) return false;
        var delta = view.getUint16(best + 16 + 4 * segments + 2 * k);
        var rangeAt = best + 16 + 6 * segments + 2 * k, range = view.getUint16(rangeAt);
        if (range == 0) return ((code + delta) & 0xFFFF) != 0;
        var glyph = view.getUint16(rangeAt + range + 2 * (code - first));
        return glyph != 0;
      }
      return false;
    };
  } catch (error) {
    return null;
  }
}

// One character drawn on context at size, its lit pixels found; null
// where the font has no glyph for it: its cmap says so, or, where the
// cmap cannot be read here, two different fallback fonts draw it
// differently (a canvas draws a character a font lacks in a fallback).
function playBrowserGlyph(context, character, size, box) {
  var family = size + 'px "' + playBrowser.family + '", ';
  if (playBrowser.cmap && !playBrowser.cmap(character.codePointAt(0))) return null;
  var first = playBrowserDraw(context, character, family + 'serif', size, box);
  if (!playBrowser.cmap && !playBrowserSame(first, playBrowserDraw(context, character, family + 'monospace', size, box)))
    return null;
  context.font = family + 'serif';
  var metrics = context.measureText(character);
  var lit = [];
  var top = box, bottom = -1, left = box, right = -1;
  for (var y = 0; y < box; ++y) {
    for (var x = 0; x < box; ++x) {
      if (!first[y * box + x]) continue;
      lit.push(y * box + x);
      top = Math.min(top, y), bottom = Math.max(bottom, y);
      left = Math.min(left, x), right = Math.max(right, x);
    }
  }
  var glyph = { advance: Math.round(metrics.width), width: 0, height: 0, x: 0, y: 0, rows: [] };
  if (!lit.length) return glyph;
  glyph.width = right - left + 1, glyph.height = bottom - top + 1;
  // BDF's offsets: from the pen to the bitmap's left, from the baseline
  // up to its bottom.
  glyph.x = left - size, glyph.y = 2 * size - (bottom + 1);
  var rowBytes = Math.ceil(glyph.width / 8);
  for (var r = 0; r < glyph.height; ++r) glyph.rows.push(new Uint8Array(rowBytes));
  for (var i = 0; i < lit.length; ++i) {
    var column = lit[i] % box - left;
    glyph.rows[Math.floor(lit[i] / box) - top][column >> 3] |= 0x80 >> (column & 7);
  }
  return glyph;
}

// The BDF font of the characters drawn so far and those of text, at the
// chosen size: its bytes.
function playBrowserFontBdf(text) {
  var size = playBrowserSize();
  if (size != playBrowser.pixels) {
    playBrowser.pixels = size;
    playBrowser.drawn = new Set();
  }
  var wanted = new Set(kBrowserRepertoire);
  Array.from(text).forEach(function (character) {
    if (character != '\n' && character != '\t') wanted.add(character);
  });
  playBrowser.drawn.forEach(function (character) { wanted.add(character); });
  playBrowser.drawn = wanted;
  var box = 4 * size;
  var canvas = document.createElement('canvas');
  canvas.width = canvas.height = box;
  var context = canvas.getContext('2d', { willReadFrequently: true });
  context.textBaseline = 'alphabetic';
  context.font = size + 'px "' + playBrowser.family + '"';
  var line = context.measureText('Hg');
  var ascent = Math.ceil(line.fontBoundingBoxAscent || size), descent = Math.ceil(line.fontBoundingBoxDescent || 0);
  var glyphs = [];
  wanted.forEach(function (character) {
    var glyph = playBrowserGlyph(context, character, size, box);
    if (glyph) glyphs.push({ code: character.codePointAt(0), glyph: glyph });
  });
  var hex = function (byte) { return (byte < 16 ? '0' : '') + byte.toString(16).toUpperCase(); };
  var bdf = ['STARTFONT 2.1', 'FONT -browser-' + playBrowser.family + '-medium-r-normal--' + size +
             '-0-0-0-p-0-iso10646-1', 'SIZE ' + size + ' 72 72', 'FONTBOUNDINGBOX ' + box + ' ' + box + ' 0 0',
             'STARTPROPERTIES 2', 'FONT_ASCENT ' + ascent, 'FONT_DESCENT ' + descent, 'ENDPROPERTIES',
             'CHARS ' + glyphs.length];
  glyphs.forEach(function (entry) {
    var glyph = entry.glyph;
    bdf.push('STARTCHAR U+' + entry.code.toString(16), 'ENCODING ' + entry.code, 'DWIDTH ' + glyph.advance + ' 0',
             'BBX ' + glyph.width + ' ' + glyph.height + ' ' + glyph.x + ' ' + glyph.y, 'BITMAP');
    glyph.rows.forEach(function (row) { bdf.push(Array.from(row, hex).join('')); });
    bdf.push('ENDCHAR');
  });
  bdf.push('ENDFONT', '');
  return new TextEncoder().encode(bdf.join('\n'));
}

// Where a browser font is in use and the text or the size asks for glyphs
// not drawn yet, draws them and loads the font again.
function playBrowserFontFollow() {
  if (play.fontName != 'file' || !playBrowser.face || play.fileFont != playBrowser.bdf) return;
  var stale = playBrowserSize() != playBrowser.pixels;
  var characters = Array.from(playElement('text').value);
  for (var i = 0; i < characters.length && !stale; ++i) {
    stale = characters[i] != '\n' && characters[i] != '\t' && !playBrowser.drawn.has(characters[i]);
  }
  if (!stale) return;
  playBrowser.bdf = play.fileFont = playBrowserFontBdf(playElement('text').value);
  playWithBytes(play.fileFont, _PlaygroundLoadFont);
}
