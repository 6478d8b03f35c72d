// SPDX-License-Identifier: Zlib
// The playground's page (emitted in front of the program's own script): it
// reads the controls and the address's hash, hands files to the program,
// and shows, downloads or copies what the program makes. It draws and
// encodes nothing itself. Scripts that watch it read the body's data:
// `renders` counts the pictures drawn.

var play = {
  fontName: '',       // the font in use: vga, broadway or file
  fileFontName: '',   // the name of the file a font came from
  fileFont: null,     // and its bytes, to go back to it from a built-in one
  paletteName: 'pc',  // pc, tex or file
  paletteFile: null,  // the last palette file taken, to go back to
  paletteAsked: 0,    // counts the palettes chosen, so that only the last one chosen is taken
  fetched: {},        // tex.pal and tex.scr once asked for: promises of their bytes
  renders: 0,
  warned: false,      // the status says why no picture is shown
};

var kOutputPicture = 0;
var kOutputPng = 1;
var kOutputAnsi = 2;

function playElement(id) { return document.getElementById(id); }

Module.onRuntimeInitialized = function () {
  _PlaygroundSetPalette(0, 0);
  playUseFont('vga');
  var styles = playElement('style');
  for (var n = 0; n < 10; ++n) {
    var option = document.createElement('option');
    option.value = n;
    option.textContent = UTF8ToString(_PlaygroundStyleName(n));
    styles.appendChild(option);
  }
  playMakeSwatches();
  var loading = playElement('status').textContent;
  playReadHash().then(function () {
    if (playElement('status').textContent == loading) playStatus('');
    playDraw();
    playListen();
    // The controls wait for the program, so nothing done with them is lost.
    playElement('settings').inert = false;
    playElement('download').disabled = false;
    playElement('copy').disabled = false;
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

// A file's bytes, gunzipped by the browser where they are gzip.
function playReadFile(file) {
  return file.arrayBuffer().then(function (buffer) {
    var bytes = new Uint8Array(buffer);
    if (bytes[0] != 0x1F || bytes[1] != 0x8B) return bytes;
    var stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
    return new Response(stream).arrayBuffer().then(function (inflated) { return new Uint8Array(inflated); },
        function () { throw new Error('a gzip file that does not unpack'); });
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
  var text = _malloc(16);
  stringToUTF8(name, text, 16);
  if (_PlaygroundUseBuiltinFont(text)) play.fontName = name;
  _free(text);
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

function playSetPalette(name, file) {
  var done;
  var asked = ++play.paletteAsked;
  if (name == 'pc') {
    _PlaygroundSetPalette(0, 0);
    done = Promise.resolve(true);
  } else {
    var bytes = name == 'tex' ? playFetch('tex.pal') : playReadFile(file);
    done = bytes.then(function (bytes) {
      if (asked != play.paletteAsked) return false;
      if (!playWithBytes(bytes, _PlaygroundSetPalette)) throw new Error('a palette has 768 bytes, this has ' + bytes.length);
      return true;
    });
  }
  return done.then(function (taken) {
    if (!taken) return;
    play.paletteName = name;
    playElement('palette').value = name;
    if (name == 'file') {
      play.paletteFile = file;
      playElement('palette').options[2].disabled = false;
      playStatus('The palette is now ' + file.name + '.');
    }
    playPaintSwatches();
  }, function (error) {
    if (asked != play.paletteAsked) return;
    playElement('palette').value = play.paletteName;
    playStatus((file ? file.name : 'tex.pal') + ': ' + error.message + '; the palette stays as it was.');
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

function playMakeSwatches() {
  var grid = playElement('swatches');
  for (var i = 0; i < 256; ++i) {
    var swatch = document.createElement('button');
    swatch.type = 'button';
    swatch.dataset.index = i;
    swatch.tabIndex = -1;
    swatch.setAttribute('aria-label', 'Colour ' + i);
    grid.appendChild(swatch);
  }
  playPaintSwatches();
}

function playPaintSwatches() {
  var rgb = _PlaygroundColours();
  var swatches = playElement('swatches').children;
  for (var i = 0; i < 256; ++i) {
    swatches[i].style.backgroundColor = 'rgb(' + HEAPU8[rgb + 3 * i] + ',' + HEAPU8[rgb + 3 * i + 1] + ',' +
        HEAPU8[rgb + 3 * i + 2] + ')';
  }
}

// The swatch of the current colour is pressed and the one reached by Tab;
// the arrows move along the grid.
function playMarkSwatch() {
  var colour = playColour();
  var swatches = playElement('swatches').children;
  for (var i = 0; i < 256; ++i) {
    swatches[i].setAttribute('aria-pressed', i == colour);
    swatches[i].tabIndex = i == colour ? 0 : -1;
  }
}

function playColour() {
  return Math.max(0, Math.min(255, Math.round(Number(playElement('colour').value) || 0)));
}

function playScale() {
  return Math.max(1, Math.min(8, Math.round(Number(playElement('scale').value) || 1)));
}

function playBackground() {
  var kind = playElement('background').value;
  if (kind == 'backdrop') return 256;
  if (kind == 'none') return -1;
  return Math.max(0, Math.min(255, Math.round(Number(playElement('background-index').value) || 0)));
}

// Runs the program over the text with the controls' settings; returns the
// output's bytes (a view of the program's memory until its next call), or
// null.
function playRender(output) {
  var text = playElement('text').value;
  var length = lengthBytesUTF8(text);
  var bytes = _malloc(length + 1);
  stringToUTF8(text, bytes, length + 1);
  var size = _malloc(4);
  var at = _PlaygroundRender(bytes, length, Number(playElement('style').value), playColour(),
                             Number(playElement('align').value), playScale(), playBackground(), output, size);
  var result = at ? HEAPU8.subarray(at, at + HEAPU32[size >> 2]) : null;
  _free(size);
  _free(bytes);
  return result;
}

function playDraw() {
  // The controls and the link follow the settings, whether or not the
  // picture can be shown.
  playElement('scale-shown').textContent = playScale();
  playMarkSwatch();
  playWriteHash();
  playBrowserFontFollow();
  playSayMissing();
  var rgba = playRender(kOutputPicture);
  var canvas = playElement('picture');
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
  canvas.hidden = false;
  if (canvas.width != width) canvas.width = width;
  if (canvas.height != height) canvas.height = height;
  var pixels = new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length);
  canvas.getContext('2d').putImageData(new ImageData(pixels, width, height), 0, 0);
  playFit();
  var style = playElement('style');
  canvas.setAttribute('aria-label', '"' + playElement('text').value + '" in the ' +
      style.options[style.selectedIndex].textContent + ' style, font ' +
      (play.fontName == 'file' ? play.fileFontName : play.fontName) + ', scale ' + playScale());
  document.body.dataset.renders = ++play.renders;
}

// Whole device pixels for each of the picture's, however the screen is
// scaled, and again when the page is zoomed, which resizes the window.
function playFit() {
  var canvas = playElement('picture');
  var ratio = window.devicePixelRatio || 1;
  var factor = Math.max(1, Math.round(ratio)) / ratio;
  canvas.style.width = canvas.width * factor + 'px';
  canvas.style.height = canvas.height * factor + 'px';
}

// The settings a link carries, in the hash as a query string.
function playSettings() {
  var settings = new URLSearchParams();
  settings.set('text', playElement('text').value);
  settings.set('style', playElement('style').options[playElement('style').selectedIndex].textContent);
  if (play.fontName != 'file') settings.set('font', play.fontName);
  settings.set('colour', playColour());
  if (play.paletteName != 'file') settings.set('palette', play.paletteName);
  var background = playBackground();
  settings.set('background', background == 256 ? 'backdrop' : background < 0 ? 'none' : background);
  settings.set('scale', playScale());
  settings.set('align', ['left', 'centre', 'right'][Number(playElement('align').value)]);
  return settings;
}

function playWriteHash() {
  var hash = '#' + playSettings().toString();
  if (location.hash != hash) history.replaceState(null, '', hash);
  playElement('link').href = hash;
}

// The controls as the hash says, where it says anything usable.
function playReadHash() {
  var settings = new URLSearchParams(location.hash.slice(1));
  if (settings.has('text')) playElement('text').value = settings.get('text');
  var style = playElement('style');
  var named = Array.prototype.findIndex.call(style.options, function (o) { return o.textContent == settings.get('style'); });
  style.selectedIndex = named >= 0 ? named : 2;
  playStyleDefaults();
  var font = settings.get('font');
  if (font == 'broadway') {
    playUseFont(font);
    document.querySelector('input[name=font][value=broadway]').checked = true;
  }
  if (/^\d+$/.test(settings.get('colour'))) playElement('colour').value = Math.min(255, Number(settings.get('colour')));
  if (/^[1-8]$/.test(settings.get('scale'))) playElement('scale').value = settings.get('scale');
  var align = ['left', 'centre', 'right'].indexOf(settings.get('align'));
  if (align >= 0) playElement('align').value = align;
  var background = settings.get('background');
  if (background == 'backdrop' || background == 'none') {
    playElement('background').value = background;
  } else if (/^\d+$/.test(background) && Number(background) < 256) {
    playElement('background').value = 'index';
    playElement('background-index').value = background;
  }
  return Promise.all([settings.get('palette') == 'tex' ? playSetPalette('tex') : null,
                      playSetBackground(playElement('background').value)]);
}

// A style brings its colour and alignment on the demo's sample page.
function playStyleDefaults() {
  var n = Number(playElement('style').value);
  playElement('colour').value = _PlaygroundStyleColour(n);
  playElement('align').value = _PlaygroundStyleCentred(n) ? 1 : 0;
}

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
    if (target.id == 'style') playStyleDefaults();
    if (target.name == 'font') playUseFont(target.value);
    if (target.id == 'background-index') playElement('background').value = 'index';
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
    var steps = { ArrowLeft: -1, ArrowRight: 1, ArrowUp: -16, ArrowDown: 16, Home: -256, End: 256 };
    if (!(event.key in steps)) return;
    event.preventDefault();
    playElement('colour').value = Math.max(0, Math.min(255, playColour() + steps[event.key]));
    playDraw();
    playElement('swatches').children[playColour()].focus();
  });
  playElement('download').addEventListener('click', playDownload);
  playElement('copy').addEventListener('click', playCopy);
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

function playDownload() {
  var png = playRender(kOutputPng);
  if (!png) {
    playStatus('This picture is too large to make, even as a PNG.');
    return;
  }
  var link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([png.slice()], { type: 'image/png' }));
  link.download = 'textfx.png';
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(function () { URL.revokeObjectURL(link.href); }, 1000);
  playStatus('Downloaded textfx.png, ' + png.length + ' bytes.');
}

function playCopy() {
  if (!navigator.clipboard) {
    playStatus('Copying needs the page served over https (or from this machine).');
    return;
  }
  var text = playRender(kOutputAnsi);
  if (!text) {
    playStatus('This picture is too large to make as text.');
    return;
  }
  navigator.clipboard.writeText(new TextDecoder().decode(text)).then(function () {
    playStatus('Copied as text: paste it in a terminal, or print it from a file, to see the picture.');
  }, function (error) {
    playStatus('Could not copy: ' + error.message);
  });
}
