// SPDX-License-Identifier: Zlib
// The playground's page (emitted in front of the program's own script): it
// reads the controls and the address's hash, hands files to the program,
// and shows, downloads, copies or shares what the program makes. It draws
// and encodes nothing itself: every picture, PNG and text is the
// program's. Scripts that watch it read the body's data: `renders` counts
// the pictures drawn.
//
// In order: the state; the program's calls; the settings, as the controls
// and the hash hold them; the pictures (the large one and the gallery of
// every style); files of the visitor's and the demo's; what leaves the
// page (download, copy, share); the controls' events.

var play = {
  fontName: '',       // the font in use: vga, broadway or file
  fileFontName: '',   // the name of the file a font came from
  fileFont: null,     // and its bytes, to go back to it from a built-in one
  paletteName: 'demo', // demo, vga or file
  paletteFile: null,  // the last palette file taken, to go back to
  paletteAsked: 0,    // counts the palettes chosen, so that only the last one chosen is taken
  fetched: {},        // tex.scr once asked for: a promise of its bytes
  renders: 0,
  warned: false,      // the status says why no picture is shown
  galleryDue: false,  // the gallery waits for the next animation frame
};

var kOutputPicture = 0;
var kOutputPng = 1;
var kOutputAnsi = 2;
var kOutputBlocks = 3;
var kOutputSize = 4;
var kMostScale = 8;
var kFills = ['palette', 'solid', 'gradient', 'rainbow'];  // tfx_fill's order
var kMostStops = 16;

function playElement(id) { return document.getElementById(id); }

Module.onRuntimeInitialized = function () {
  _PlaygroundSetPalette(0, 0);
  playUseFont('vga');
  playMakeGallery();
  playMakeSwatches();
  var loading = playElement('status').textContent;
  playReadHash().then(function () {
    if (playElement('status').textContent == loading) playStatus('');
    playDraw();
    playListen();
    // The controls wait for the program, so nothing done with them is lost.
    playElement('settings').inert = false;
    playOfferShare();
  });
};

function playStatus(words) {
  playElement('status').textContent = words;
  play.warned = false;
}

// A status that lasts only until a picture is drawn again, which stands
// in for the picture till then.
function playWarn(words) {
  playStatus(words);
  play.warned = true;
  playElement('picture').hidden = true;
}

// The program's calls.

// Bytes into the program's memory for the length of one call.
function playWithBytes(bytes, call) {
  var at = _malloc(Math.max(1, bytes.length));
  HEAPU8.set(bytes, at);
  try {
    return call(at, bytes.length);
  } finally {
    _free(at);
  }
}

function playWithString(text, call) {
  var length = lengthBytesUTF8(text);
  var at = _malloc(length + 1);
  stringToUTF8(text, at, length + 1);
  try {
    return call(at, length);
  } finally {
    _free(at);
  }
}

// Runs the program over the text in style n with the settings given (see
// playSettings and playLayout); returns the output's bytes (a view of the
// program's memory until its next call), or null. The picture's size is
// then _PlaygroundWidth() by _PlaygroundHeight(), whatever the output.
function playRender(output, n, settings, layout) {
  var size = _malloc(4);
  var at = playWithString(settings.text, function (text, length) {
    return _PlaygroundRender(text, length, n, settings.colour, settings.align, layout.wrap, layout.scale,
                             settings.background, output, size);
  });
  var result = at ? HEAPU8.subarray(at, at + HEAPU32[size >> 2]) : null;
  _free(size);
  return result;
}

// The settings.

function playStyle() {
  var checked = document.querySelector('input[name=style]:checked');
  return checked ? Number(checked.value) : 2;
}

function playStyleName(n) { return UTF8ToString(_PlaygroundStyleName(n)); }

function playNumber(id, least, most) {
  return Math.max(least, Math.min(most, Math.round(Number(playElement(id).value) || 0)));
}

function playBackground() {
  var kind = playElement('background').value;
  if (kind == 'backdrop') return 256;
  if (kind == 'none') return -1;
  return playNumber('background-index', 0, 255);
}

// What the controls say, as the program takes it.
function playSettings() {
  return {
    text: playElement('text').value,
    style: playStyle(),
    colour: playNumber('colour', 0, 255),
    align: Number(playElement('align').value),
    background: playBackground(),
    fit: playElement('fit').checked,
    scale: playNumber('scale', 1, kMostScale),
    wrap: playElement('wrap').value,
    wrapWidth: playNumber('wrap-width', 1, 16777216),
    fill: playElement('fill').value,
    solid: playElement('solid').value,
    stops: Array.from(document.querySelectorAll('#stops input'), function (stop) { return stop.value; }),
  };
}

// The text's colours into the program, as -c COLOUR, --gradient or
// --rainbow give them.
function playApplyPaint(settings) {
  var colours = settings.fill == 'solid' ? [settings.solid] : settings.fill == 'gradient' ? settings.stops : [];
  var bytes = new Uint8Array(4 * colours.length);
  colours.forEach(function (hex, i) {
    var value = parseInt(hex.slice(1), 16);
    bytes.set([value >> 16, value >> 8 & 0xFF, value & 0xFF, 0xFF], 4 * i);
  });
  playWithBytes(bytes, function (at) { return _PlaygroundSetPaint(kFills.indexOf(settings.fill), at, colours.length); });
}

// The controls of the colours chosen show; the others wait.
function playShowFill() {
  var fill = playElement('fill').value;
  playElement('solid-row').hidden = fill != 'solid';
  playElement('gradient').hidden = fill != 'gradient';
  playElement('palette-colours').hidden = fill != 'palette';
  var count = document.querySelectorAll('#stops input').length;
  playElement('add-stop').disabled = count >= kMostStops;
  playElement('remove-stop').disabled = count <= 2;
}

function playSetStops(colours) {
  var stops = playElement('stops');
  while (stops.children.length > colours.length) stops.lastElementChild.remove();
  while (stops.children.length < colours.length) {
    var n = stops.children.length;
    var pair = document.createElement('span');
    pair.className = 'pair';
    var label = document.createElement('label');
    label.htmlFor = 'stop-' + n;
    label.textContent = 'Stop ' + (n + 1);
    var stop = document.createElement('input');
    stop.type = 'color';
    stop.id = 'stop-' + n;
    pair.append(label, stop);
    stops.appendChild(pair);
  }
  colours.forEach(function (colour, i) { stops.children[i].querySelector('input').value = colour; });
  playShowFill();
}

function playIsEmpty(settings) { return !/\S/.test(settings.text); }

// The settings a link carries, in the hash as a query string.
function playLinkSettings() {
  var s = playSettings();
  var link = new URLSearchParams();
  link.set('text', s.text);
  link.set('style', playStyleName(s.style));
  if (play.fontName != 'file') link.set('font', play.fontName);
  if (s.fill == 'palette') link.set('colour', s.colour);
  if (s.fill == 'solid') link.set('colour', s.solid);
  if (s.fill == 'gradient') link.set('gradient', s.stops.join(','));
  if (s.fill == 'rainbow') link.set('rainbow', '');
  if (play.paletteName != 'file') link.set('palette', play.paletteName);
  link.set('background', s.background == 256 ? 'backdrop' : s.background < 0 ? 'none' : s.background);
  link.set('scale', s.fit ? 'fit' : s.scale);
  link.set('wrap', s.wrap == 'width' ? s.wrapWidth : s.wrap);
  link.set('align', ['left', 'centre', 'right'][s.align]);
  return link;
}

function playWriteHash() {
  var hash = '#' + playLinkSettings().toString();
  if (location.hash != hash) history.replaceState(null, '', hash);
  playElement('link').href = hash;
}

// The controls as the hash says, where it says anything usable; older
// links' palette names (tex, pc) are the demo's and the PC's.
function playReadHash() {
  var settings = new URLSearchParams(location.hash.slice(1));
  if (settings.has('text')) playElement('text').value = settings.get('text');
  var named = -1;
  for (var n = 0; n < 10; ++n) if (playStyleName(n) == settings.get('style')) named = n;
  if (named >= 0) playChooseStyle(named);
  var font = settings.get('font');
  if (font == 'broadway' || font == 'vga') {
    playUseFont(font);
    document.querySelector('input[name=font][value=' + font + ']').checked = true;
  }
  var colour = settings.get('colour') || '';
  var hex = /^#[0-9a-f]{6}$/i;
  var stops = (settings.get('gradient') || '').split(',');
  if (/^\d+$/.test(colour)) {
    playElement('colour').value = Math.min(255, Number(colour));
    playElement('fill').value = 'palette';
  } else if (hex.test(colour)) {
    playElement('solid').value = colour.toLowerCase();
    playElement('fill').value = 'solid';
  } else if (stops.length >= 2 && stops.length <= kMostStops && stops.every(function (s) { return hex.test(s); })) {
    playSetStops(stops.map(function (s) { return s.toLowerCase(); }));
    playElement('fill').value = 'gradient';
  } else if (settings.has('rainbow')) {
    playElement('fill').value = 'rainbow';
  }
  playShowFill();
  var scale = settings.get('scale');
  if (/^[1-8]$/.test(scale)) {
    playElement('scale').value = scale;
    playElement('fit').checked = false;
  } else if (scale == 'fit') {
    playElement('fit').checked = true;
  }
  var wrap = settings.get('wrap');
  if (wrap == 'frame' || wrap == 'none') {
    playElement('wrap').value = wrap;
  } else if (/^\d+$/.test(wrap) && Number(wrap) >= 1) {
    playElement('wrap').value = 'width';
    playElement('wrap-width').value = Math.min(16777216, Number(wrap));
  }
  var align = ['left', 'centre', 'right'].indexOf(settings.get('align'));
  if (align >= 0) playElement('align').value = align;
  var background = settings.get('background');
  if (background == 'backdrop' || background == 'none') {
    playElement('background').value = background;
  } else if (/^\d+$/.test(background) && Number(background) < 256) {
    playElement('background').value = 'index';
    playElement('background-index').value = background;
  }
  var palette = { demo: 'demo', tex: 'demo', vga: 'vga', pc: 'vga' }[settings.get('palette')];
  return Promise.all([palette ? playSetPalette(palette) : null, playSetBackground(playElement('background').value)]);
}

// A style is chosen; the visitor's colour and alignment stay, but for the
// centred styles, which are their plain style at the centre.
function playChooseStyle(n) {
  document.querySelector('input[name=style][value="' + n + '"]').checked = true;
  if (_PlaygroundStyleCentred(n)) playElement('align').value = 1;
}

// The pictures.

// CSS pixels for each of the picture's: whole device pixels, however the
// screen is scaled, and again when the page is zoomed.
function playPixelSize() {
  var ratio = window.devicePixelRatio || 1;
  return Math.max(1, Math.round(ratio)) / ratio;
}

// The room in the frame, in the picture's pixels.
function playFrameRoom() {
  var frame = playElement('frame');
  var style = getComputedStyle(frame);
  var across = frame.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
  var down = parseFloat(style.maxHeight) - parseFloat(style.paddingTop) - parseFloat(style.paddingBottom);
  var size = playPixelSize();
  return { width: Math.max(1, Math.floor(across / size)), height: Math.max(1, Math.floor(down / size) || Infinity) };
}

// The scale and the wrap width (before scaling) of the large picture: the
// scale set, or the largest whose picture fits the frame without lines
// wrapped for it; lines wrapped as textfx-render -w wraps them, at the
// frame's width or the one set.
function playLayout(settings) {
  var room = playFrameRoom();
  function at(scale, wrapping) {
    var wrap = settings.wrap == 'frame' ? (wrapping ? room.width : 0) : settings.wrap == 'width' ? settings.wrapWidth : 0;
    return { scale: scale, wrap: _PlaygroundUnscaledWidth(wrap, scale) };
  }
  if (!settings.fit) return at(settings.scale, true);
  // Unwrapped, the picture grows by whole factors: one layout tells them
  // all. A width set in the picture's pixels wraps otherwise at each scale.
  if (settings.wrap != 'width') {
    playRender(kOutputSize, settings.style, settings, at(1, false));
    var width = _PlaygroundWidth(), height = _PlaygroundHeight();
    var fits = Math.floor(Math.min(room.width / Math.max(1, width), room.height / Math.max(1, height)));
    return at(Math.max(1, Math.min(kMostScale, fits)), true);
  }
  for (var scale = kMostScale; scale > 1; --scale) {
    playRender(kOutputSize, settings.style, settings, at(scale, false));
    if (_PlaygroundWidth() <= room.width && _PlaygroundHeight() <= room.height) return at(scale, true);
  }
  return at(1, true);
}

// Puts RGBA pixels on a canvas, of the size the program last gave.
function playPaint(canvas, rgba) {
  var width = _PlaygroundWidth(), height = _PlaygroundHeight();
  if (canvas.width != width) canvas.width = width;
  if (canvas.height != height) canvas.height = height;
  var pixels = new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length);
  canvas.getContext('2d').putImageData(new ImageData(pixels, width, height), 0, 0);
}

function playDraw() {
  var settings = playSettings();
  playApplyPaint(settings);
  var layout = playLayout(settings);
  // The controls and the link follow the settings, whether or not the
  // picture can be shown.
  playElement('scale').value = layout.scale;
  playElement('scale-shown').textContent = layout.scale;
  playElement('wrap-width').disabled = settings.wrap != 'width';
  playMarkSwatch();
  playWriteHash();
  playBrowserFontFollow();
  playNoteMissing(settings);
  playGalleryDue();
  var empty = playIsEmpty(settings);
  ['download', 'share', 'copy-picture', 'copy', 'copy-ansi'].forEach(function (id) {
    playElement(id).disabled = empty;
  });
  if (empty) {
    playWarn('Type some text above to make a picture.');
    return;
  }
  var rgba = playRender(kOutputPicture, settings.style, settings, layout);
  var width = _PlaygroundWidth(), height = _PlaygroundHeight();
  if (!rgba) {
    // The program makes no pixels past the most a canvas takes in
    // Chromium; the PNG has no such limit.
    var unshown = width > 32767 || height > 32767 || width * height > 268435456;
    playWarn(unshown ? 'The picture, ' + width + ' by ' + height + ' pixels, is too large to show here; ' +
                       'Download PNG still makes it.'
                     : 'This picture would be too large to make.');
    return;
  }
  if (play.warned) playStatus('');
  var canvas = playElement('picture');
  canvas.hidden = false;
  playPaint(canvas, rgba);
  playFit();
  canvas.setAttribute('aria-label', '"' + settings.text + '" in the ' + playStyleName(settings.style) +
      ' style, font ' + (play.fontName == 'file' ? play.fileFontName : play.fontName) + ', scale ' + layout.scale);
  document.body.dataset.renders = ++play.renders;
}

function playFit() {
  var canvas = playElement('picture');
  var size = playPixelSize();
  canvas.style.width = canvas.width * size + 'px';
  canvas.style.height = canvas.height * size + 'px';
}

// The characters the font lacks, which show as its replacement glyph.
function playNoteMissing(settings) {
  var count = playWithString(settings.text, _PlaygroundMissing);
  var codes = _PlaygroundMissingCodes() >> 2;
  var missing = Array.from(HEAPU32.subarray(codes, codes + count), function (code) { return String.fromCodePoint(code); });
  var note = playElement('missing');
  note.hidden = missing.length == 0;
  var font = play.fontName == 'file' ? play.fileFontName : play.fontName;
  note.textContent = missing.length ? 'The font ' + font + ' has no ' + missing.join(' ') +
      (missing.length > 1 ? ': they show' : ': it shows') + ' as its replacement glyph.' : '';
}

// The gallery: the text in every style, each a picture to choose, at the
// large picture's wrap width, drawn at the next animation frame so that
// typing redraws the large picture first.
function playMakeGallery() {
  var gallery = playElement('gallery');
  for (var n = 0; n < 10; ++n) {
    var tile = document.createElement('label');
    tile.className = 'style';
    var choice = document.createElement('input');
    choice.type = 'radio';
    choice.name = 'style';
    choice.value = n;
    choice.checked = n == 2;
    var picture = document.createElement('canvas');
    picture.id = 'tile-' + n;
    picture.setAttribute('aria-hidden', 'true');
    var name = document.createElement('span');
    name.textContent = playStyleName(n);
    tile.append(choice, picture, name);
    gallery.appendChild(tile);
  }
}

function playGalleryDue() {
  if (play.galleryDue) return;
  play.galleryDue = true;
  requestAnimationFrame(playDrawGallery);
}

var kTileHeight = 72;  // CSS pixels, at most, of a tile's picture
var kTileCharacters = 160;
function playDrawGallery() {
  play.galleryDue = false;
  var settings = playSettings();
  playApplyPaint(settings);
  var layout = playLayout(settings);
  var tiles = playElement('gallery').children;
  var size = playPixelSize();
  // A tile shows the text's start, all a tile has room for.
  var start = Object.assign({}, settings, { text: Array.from(settings.text).slice(0, kTileCharacters).join('') });
  for (var n = 0; n < tiles.length; ++n) {
    var canvas = tiles[n].querySelector('canvas');
    var rgba = playIsEmpty(settings) ? null : playRender(kOutputPicture, n, start, { scale: 1, wrap: layout.wrap });
    canvas.hidden = !rgba;
    if (!rgba) continue;
    playPaint(canvas, rgba);
    // Whole device pixels where the tile has room for them, else shrunk
    // smoothly to the tile.
    var across = canvas.width * size, down = canvas.height * size;
    var fits = Math.min((canvas.parentNode.clientWidth - 8) / across, kTileHeight / down);
    var factor = fits >= 1 ? Math.floor(fits) : fits;
    canvas.classList.toggle('shrunk', factor < 1);
    canvas.style.width = across * factor + 'px';
  }
}

// The swatches of the palette's 256 colours, each named by its index and
// its colour in words.
function playMakeSwatches() {
  var grid = playElement('swatches');
  for (var i = 0; i < 256; ++i) {
    var swatch = document.createElement('button');
    swatch.type = 'button';
    swatch.dataset.index = i;
    swatch.tabIndex = -1;
    grid.appendChild(swatch);
  }
  playPaintSwatches();
}

// A colour in plain words, roughly: its hue, lightness and greyness.
function playColourWords(r, g, b) {
  var most = Math.max(r, g, b), least = Math.min(r, g, b);
  var lightness = (most + least) / 510;
  var chroma = (most - least) / 255;
  if (chroma < 0.12) return lightness < 0.08 ? 'black' : lightness > 0.92 ? 'white' : lightness < 0.4 ? 'dark grey' : lightness > 0.7 ? 'light grey' : 'grey';
  var hue = most == r ? ((g - b) / (most - least) + 6) % 6 : most == g ? (b - r) / (most - least) + 2 : (r - g) / (most - least) + 4;
  var names = ['red', 'orange', 'yellow', 'yellow-green', 'green', 'green', 'cyan', 'cyan', 'blue', 'blue', 'purple', 'pink'];
  var name = names[Math.floor(hue * 2) % 12];
  return (lightness < 0.35 ? 'dark ' : lightness > 0.75 ? 'light ' : '') + name;
}

function playPaintSwatches() {
  var rgb = _PlaygroundColours();
  var swatches = playElement('swatches').children;
  for (var i = 0; i < 256; ++i) {
    var r = HEAPU8[rgb + 3 * i], g = HEAPU8[rgb + 3 * i + 1], b = HEAPU8[rgb + 3 * i + 2];
    var hex = '#' + ((1 << 24) | (r << 16) | (g << 8) | b).toString(16).slice(1);
    swatches[i].style.backgroundColor = hex;
    swatches[i].setAttribute('aria-label', i + ': ' + playColourWords(r, g, b) + ', ' + hex);
  }
}

// The swatch of the current colour is pressed and the one reached by Tab;
// the arrows move along the grid, as many columns as it shows.
function playMarkSwatch() {
  var colour = playNumber('colour', 0, 255);
  var swatches = playElement('swatches').children;
  for (var i = 0; i < 256; ++i) {
    swatches[i].setAttribute('aria-pressed', i == colour);
    swatches[i].tabIndex = i == colour ? 0 : -1;
  }
}

function playSwatchColumns() {
  return getComputedStyle(playElement('swatches')).gridTemplateColumns.split(' ').length;
}

// Files of the visitor's and the demo's.

// A file's bytes, gunzipped by the browser where they are gzip.
function playReadFile(file) {
  return file.arrayBuffer().then(function (buffer) {
    var bytes = new Uint8Array(buffer);
    if (bytes[0] != 0x1F || bytes[1] != 0x8B) return bytes;
    // Written and read by hand: Firefox reports a failed pipe, or a failed
    // Response of the stream, as an error however its promise is handled.
    var gunzip = new DecompressionStream('gzip');
    var writer = gunzip.writable.getWriter();
    writer.write(bytes).catch(function () {});
    writer.close().catch(function () {});
    var reader = gunzip.readable.getReader();
    var parts = [];
    function more(part) {
      if (part.done) return new Blob(parts).arrayBuffer().then(function (inflated) { return new Uint8Array(inflated); });
      parts.push(part.value);
      return reader.read().then(more);
    }
    return reader.read().then(more).catch(function () { throw new Error('a gzip file that does not unpack'); });
  });
}

// One of the demo's data files, from the page's own folder; asked for
// again after a failure. One still coming after kFetchLimit ms fails, so
// that a link naming it does not leave the page waiting for ever.
var kFetchLimit = 20000;
function playFetch(name) {
  if (!play.fetched[name]) {
    var abort = new AbortController();
    var timer = setTimeout(function () { abort.abort(); }, kFetchLimit);
    play.fetched[name] = fetch(name, { signal: abort.signal }).then(function (response) {
      if (!response.ok) throw new Error('the server answered ' + response.status);
      return response.arrayBuffer();
    }, function () {
      throw new Error('no answer from the server');
    }).then(function (buffer) {
      clearTimeout(timer);
      return new Uint8Array(buffer);
    }, function (error) {
      clearTimeout(timer);
      delete play.fetched[name];
      if (abort.signal.aborted) throw new Error('no answer from the server in ' + kFetchLimit / 1000 + ' s');
      throw error;
    });
  }
  return play.fetched[name];
}

function playUseFont(name) {
  if (name == play.fontName) return;
  if (name == 'file') {
    if (!playWithBytes(play.fileFont, _PlaygroundLoadFont)) play.fontName = name;
    return;
  }
  if (playWithString(name, _PlaygroundUseBuiltinFont)) play.fontName = name;
}

function playLoadFontFile(file) {
  return playReadFile(file).then(function (bytes) {
    // A TrueType or OpenType font is drawn by the browser (browser_font.js).
    if (!playIsBrowserFont(bytes)) return bytes;
    return playBrowserFontLoad(bytes).then(function () {
      return playBrowser.bdf = playBrowserFontBdf(playElement('text').value);
    });
  }).then(function (bytes) {
    var error = playWithBytes(bytes, _PlaygroundLoadFont);
    if (error) {
      playStatus(file.name + ': ' + UTF8ToString(_PlaygroundErrorText(error)) + '; the font stays as it was.');
      document.querySelector('input[name=font][value=' + play.fontName + ']').checked = true;
      return;
    }
    play.fontName = 'file';
    play.fileFontName = file.name;
    play.fileFont = bytes;
    var choice = document.querySelector('input[name=font][value=file]');
    choice.disabled = false;
    choice.checked = true;
    playElement('font-name').textContent = file.name;
    playStatus('The font is now ' + file.name + '.');
  }, function (error) {
    playStatus(file.name + ': ' + error.message + '; the font stays as it was.');
  });
}

// A palette file is 768 bytes of 6-bit values, as the program reads it.
function playPaletteFault(bytes) {
  if (bytes.length != 768) return 'a palette has 768 bytes, this has ' + bytes.length;
  return 'a palette has values 0 to 63, this has ' + Math.max.apply(null, bytes);
}

function playSetPalette(name, file) {
  var done;
  var asked = ++play.paletteAsked;
  if (name == 'demo') {
    _PlaygroundSetPalette(0, 0);
    done = Promise.resolve(true);
  } else if (name == 'vga') {
    done = Promise.resolve(playWithString(name, _PlaygroundUseBuiltinPalette));
  } else {
    done = playReadFile(file).then(function (bytes) {
      if (asked != play.paletteAsked) return false;
      if (!playWithBytes(bytes, _PlaygroundSetPalette)) throw new Error(playPaletteFault(bytes));
      return true;
    });
  }
  return done.then(function (taken) {
    if (!taken) return;
    play.paletteName = name;
    playElement('palette').value = name;
    if (name == 'file') {
      play.paletteFile = file;
      var option = playElement('palette').options[2];
      option.disabled = false;
      option.textContent = file.name;
      playStatus('The palette is now ' + file.name + '.');
    }
    playPaintSwatches();
  }, function (error) {
    if (asked != play.paletteAsked) return;
    playElement('palette').value = play.paletteName;
    playStatus(file.name + ': ' + error.message + '; the palette stays as it was.');
  });
}

function playSetBackground(value) {
  if (value != 'backdrop') return Promise.resolve();
  return playFetch('tex.scr').then(function (bytes) {
    if (!playWithBytes(bytes, _PlaygroundSetBackdrop)) throw new Error('a backdrop has 64000 bytes');
  }).catch(function (error) {
    playElement('background').value = 'none';
    playStatus('tex.scr: ' + error.message + '; the background is transparent.');
  });
}

// What leaves the page.

// The large picture's output in another form, or null with the status
// saying why.
function playMake(output, what) {
  var settings = playSettings();
  playApplyPaint(settings);
  var made = playRender(output, settings.style, settings, playLayout(settings));
  if (!made) playStatus('This picture is too large to make' + what + '.');
  return made;
}

// The file a picture goes out as: named after its text.
function playPngFile() {
  var png = playMake(kOutputPng, ', even as a PNG');
  if (!png) return null;
  var name = playElement('text').value.normalize('NFC').toLowerCase().replace(/[^\p{L}\p{N}]+/gu, '-')
      .replace(/^-+|-+$/g, '').slice(0, 40) || 'textfx';
  return new File([png.slice()], name + '.png', { type: 'image/png' });
}

function playDownload() {
  var file = playPngFile();
  if (!file) return;
  var link = document.createElement('a');
  link.href = URL.createObjectURL(file);
  link.download = file.name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(function () { URL.revokeObjectURL(link.href); }, 1000);
  playStatus('Downloaded ' + file.name + ', ' + file.size + ' bytes.');
}

function playClipboard(write, words) {
  if (!navigator.clipboard) {
    playStatus('Copying needs the page served over https (or from this machine).');
    return;
  }
  write(navigator.clipboard).then(function () {
    playStatus(words);
  }, function (error) {
    playStatus('Could not copy: ' + error.message);
  });
}

// Text without escapes, in block characters, for chats and editors; the
// coloured one, for terminals.
function playCopyText(output, words) {
  var text = playMake(output, ' as text');
  if (!text) return;
  var decoded = new TextDecoder().decode(text);
  playClipboard(function (clipboard) { return clipboard.writeText(decoded); }, words);
}

function playCopyPicture() {
  var file = playPngFile();
  if (!file) return;
  if (typeof ClipboardItem == 'undefined') {
    playStatus('This browser cannot copy pictures: Download PNG instead.');
    return;
  }
  playClipboard(function (clipboard) { return clipboard.write([new ClipboardItem({ 'image/png': file })]); },
                'Copied the picture: paste it where pictures go.');
}

// The share sheet, where the browser has one that takes files.
function playOfferShare() {
  var probe = new File([new Uint8Array(1)], 'textfx.png', { type: 'image/png' });
  playElement('share').hidden = !(navigator.canShare && navigator.canShare({ files: [probe] }));
}

function playShare() {
  var file = playPngFile();
  if (!file) return;
  navigator.share({ files: [file], title: playElement('text').value }).then(function () {
    playStatus('Shared ' + file.name + '.');
  }, function (error) {
    if (error.name != 'AbortError') playStatus('Could not share: ' + error.message);
  });
}

// The controls' events.

function playListen() {
  var form = playElement('settings');
  form.addEventListener('submit', function (event) { event.preventDefault(); });
  // A number typed past its range shows as the one used.
  form.addEventListener('change', function (event) {
    var target = event.target;
    if (target.type != 'number') return;
    target.value = Math.max(Number(target.min), Math.min(Number(target.max), Math.round(Number(target.value) || 0)));
  });
  form.addEventListener('input', function (event) {
    var target = event.target;
    if (target.name == 'style') playChooseStyle(Number(target.value));
    if (target.name == 'font') playUseFont(target.value);
    if (target.id == 'background-index') playElement('background').value = 'index';
    if (target.id == 'scale') playElement('fit').checked = false;
    if (target.id == 'fill') playShowFill();
    if (target.type == 'file' || target.id == 'palette' || target.id == 'background') return;
    playDraw();
  });
  playElement('palette').addEventListener('change', function (event) {
    playSetPalette(event.target.value, play.paletteFile).then(playDraw);
  });
  playElement('background').addEventListener('change', function (event) {
    playSetBackground(event.target.value).then(playDraw);
  });
  playElement('font-file').addEventListener('change', function (event) {
    var file = event.target.files[0];
    if (file) playLoadFontFile(file).then(playDraw);
    event.target.value = '';
  });
  playElement('palette-file').addEventListener('change', function (event) {
    var file = event.target.files[0];
    if (file) playSetPalette('file', file).then(playDraw);
    event.target.value = '';
  });
  playElement('swatches').addEventListener('click', function (event) {
    var index = event.target.dataset.index;
    if (index === undefined) return;
    playElement('colour').value = index;
    playDraw();
  });
  playElement('swatches').addEventListener('keydown', function (event) {
    var columns = playSwatchColumns();
    var steps = { ArrowLeft: -1, ArrowRight: 1, ArrowUp: -columns, ArrowDown: columns, Home: -256, End: 256 };
    if (!(event.key in steps)) return;
    event.preventDefault();
    playElement('colour').value = Math.max(0, Math.min(255, playNumber('colour', 0, 255) + steps[event.key]));
    playDraw();
    playElement('swatches').children[playNumber('colour', 0, 255)].focus();
  });
  playElement('add-stop').addEventListener('click', function () {
    var stops = playSettings().stops;
    playSetStops(stops.concat([stops[stops.length - 1]]));
    playElement('stop-' + stops.length).focus();
    playDraw();
  });
  playElement('remove-stop').addEventListener('click', function () {
    playSetStops(playSettings().stops.slice(0, -1));
    if (playElement('remove-stop').disabled) playElement('add-stop').focus();
    playDraw();
  });
  playElement('download').addEventListener('click', playDownload);
  playElement('share').addEventListener('click', playShare);
  playElement('copy-picture').addEventListener('click', playCopyPicture);
  playElement('copy').addEventListener('click', function () {
    playCopyText(kOutputBlocks, 'Copied as text: it reads in any font with block characters, in a chat or an editor.');
  });
  playElement('copy-ansi').addEventListener('click', function () {
    playCopyText(kOutputAnsi, 'Copied as coloured text: paste it in a terminal, or print it from a file.');
  });
  // The link leads where the page is already, so a click copies it.
  playElement('link').addEventListener('click', function (event) {
    event.preventDefault();
    var copied = navigator.clipboard ? navigator.clipboard.writeText(location.href) : Promise.reject();
    copied.then(function () {
      playStatus('Copied the link to this picture.');
    }, function () {
      playStatus('The address bar holds the link to this picture: copy it from there.');
    });
  });
  // A font dropped anywhere on the page; text dragged into the text box is
  // the browser's to drop.
  function carriesFiles(event) {
    return Array.prototype.indexOf.call(event.dataTransfer.types, 'Files') >= 0;
  }
  document.addEventListener('dragover', function (event) {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    document.body.classList.add('dropping');
  });
  document.addEventListener('dragleave', function () { document.body.classList.remove('dropping'); });
  document.addEventListener('drop', function (event) {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    document.body.classList.remove('dropping');
    var file = event.dataTransfer.files[0];
    if (file) playLoadFontFile(file).then(playDraw);
  });
  window.addEventListener('hashchange', function () { playReadHash().then(playDraw); });
  // A new width of the frame is a new fit and a new wrap; a zoom, new
  // whole device pixels.
  var frameWidth = 0;
  new ResizeObserver(function () {
    var width = playElement('frame').clientWidth;
    if (width == frameWidth) return;
    frameWidth = width;
    playDraw();
  }).observe(playElement('frame'));
  window.addEventListener('resize', playFit);
  // What is scrolled to, a control taking the focus among others, stays out
  // from under the picture where the picture stays over the page.
  new ResizeObserver(function () {
    var result = playElement('result');
    document.documentElement.style.scrollPaddingTop =
        matchMedia('(max-width: 50em)').matches && getComputedStyle(result).position == 'sticky'
            ? result.offsetHeight + 'px' : '';
  }).observe(playElement('result'));
}
