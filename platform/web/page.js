// SPDX-License-Identifier: Zlib
// The page around the program (emitted in front of the program's own
// script): fetches the data files before main runs and hands them to the
// program's file calls, shows what the program draws, feeds it the
// keyboard, the taps and the page's buttons, and turns its waits into
// promises, so the browser sits idle while the program waits. Scripts that
// watch a run read the body's data: `screens` counts the pictures shown,
// `exitStatus` appears at the end.

var page = {
  presents: 0,     // pictures the program has presented
  shown: 0,        // of which the canvas has shown so many
  pixels: 0,       // where the program keeps the picture still to draw, as RGBA
  started: false,  // the program's platform is open, so its calls can be made
  wake: null,      // resolves the wait for input under way
  files: {},       // name: bytes, or { code, words } of the failure
  failureWords: '',  // why the last open failed, for the report's plain-words line
  handles: [],     // open files: bytes and the position in them
  altRight: false, // held, so the keys it modifies are not left-Alt keys
  ended: false,
  fetches: new AbortController(),
};

// The data files' folder: the "data" query parameter (a URL relative to the
// page), else the page's own folder. Only a folder on the page's own origin
// is used: anything else gives null.
function pageDataFolder() {
  var folder = new URLSearchParams(location.search).get('data') || '.';
  if (!folder.endsWith('/')) folder += '/';
  try {
    var base = new URL(folder, location.href);
    return base.origin == location.origin ? base : null;
  } catch (error) {
    return null;
  }
}

// The fetches start at once, beside the program's own download, and main
// waits for them. Each file is kept as its bytes, or as the DOS code of the
// failure and its words: a file the server does not have is a file that is
// not there, one it refuses a denied one. A Break before they are all in
// stops them and the run; a fetch still going after kFetchLimit ms fails.
var kFetchLimit = 20000;
page.fetched = (function () {
  var names = ['tex.scr', 'tex.pal', 'font.vga', 'broadway.fnt'];
  var base = pageDataFolder();
  if (!base) {
    names.forEach(function (name) {
      page.files[name] = { code: 3, words: 'the data folder must be on this page\'s own site' };
    });
    return Promise.resolve();
  }
  var late = false;
  var timer = setTimeout(function () { late = true; page.fetches.abort(); }, kFetchLimit);
  return Promise.all(names.map(function (name) {
    return fetch(new URL(name, base), { signal: page.fetches.signal }).then(function (response) {
      if (!response.ok) throw response.status;
      return response.arrayBuffer();
    }).then(function (bytes) {
      page.files[name] = new Uint8Array(bytes);
    }, function (status) {
      page.files[name] = status == 401 || status == 403 ? { code: 5, words: 'Permission denied' }
          : status == 404 || status == 410 ? { code: 2, words: 'No such file or directory' }
          : late ? { code: 162, words: 'no answer from the server in ' + kFetchLimit / 1000 + ' s' }
          : { code: 162, words: 'Input/output error' };
    });
  })).then(function () { clearTimeout(timer); });
})();

// The script runs as soon as it has come (async), which may be before the
// document is whole: main waits for that too.
Module.preRun = [function () {
  addRunDependency('data');
  page.fetched.then(function () { if (!page.ended) removeRunDependency('data'); });
  addRunDependency('document');
  pageWhenDocumentReady(function () { removeRunDependency('document'); });
}];

function pageWhenDocumentReady(then) {
  if (document.readyState == 'loading') document.addEventListener('DOMContentLoaded', then);
  else then();
}

// A handle, or minus the DOS code of the failure.
function pageOpenFile(name) {
  var file = page.files.hasOwnProperty(name) ? page.files[name] : { code: 2, words: 'No such file or directory' };
  if (!(file instanceof Uint8Array)) {
    page.failureWords = file.words;
    return -file.code;
  }
  page.handles.push({ bytes: file, position: 0 });
  return page.handles.length - 1;
}

function pageReadFile(handle, destination, count) {
  var file = page.handles[handle];
  var part = file.bytes.subarray(file.position, file.position + count);
  HEAPU8.set(part, destination);
  file.position += part.length;
  return part.length;
}

function pageElement(id) { return document.getElementById(id); }

// What each screen shows, for those who cannot see the canvas.
var kScreenNames = [
  'The screen, black',
  'The backdrop picture, without text',
  'The sample page in the font font.vga: ten lines of Spanish text, each in another style, over the backdrop',
  'The sample page in the font broadway.fnt: the same ten lines in the second font',
];

// The caption's shorter words for them.
function pageScreenCaption(n) {
  var name = kScreenNames[n].replace(/:.*/, '');
  return 'Screen ' + n + ' of 3: ' + name.charAt(0).toLowerCase() + name.slice(1) + '.';
}

// The page's own controls work from the start, so that Break can stop the
// fetches; the program's listeners come with pageOpen.
pageWhenDocumentReady(function () {
  // The caption's room is that of its longest wording.
  pageElement('longest').textContent = kScreenNames.slice(1).map(function (name, n) { return pageScreenCaption(n + 1); })
      .reduce(function (a, b) { return b.length > a.length ? b : a; });
  // The screen takes the keys from the start.
  pageElement('screenbox').focus({ preventScroll: true });
  document.addEventListener('keydown', pageKeyDown);
  document.addEventListener('keyup', function (event) {
    if (event.code == 'AltRight') page.altRight = false;
  });
  window.addEventListener('blur', function () { page.altRight = false; });
  pageElement('break').addEventListener('click', pageBreak);
  pageElement('next').addEventListener('click', pageNext);
  pageElement('screenbox').addEventListener('click', pageNext);
  pageElement('again').addEventListener('click', function () { location.reload(); });
  new ResizeObserver(pageView).observe(pageElement('view'));
});

function pageOpen() {
  if (page.ended) return false;
  page.started = true;
  // The program's exit unwinds it with an exception, which is no error.
  // Once the program has waited, the exit comes from a resumed wait, whose
  // promise would leave it unhandled: Firefox reports it as an uncaught
  // exception whatever a listener does, so it is caught here.
  Asyncify.whenDone().catch(function (error) {
    if (!(error instanceof ExitStatus)) throw error;
  });
  var text = pageElement('console');
  text.textContent = '';
  for (var row = 0; row < 25; ++row) {
    text.appendChild(document.createElement('span'));
    if (row < 24) text.appendChild(document.createTextNode('\n'));
  }
  return true;
}

function pageBreak() {
  if (page.ended) return;
  if (!page.started) {
    page.fetches.abort();
    pageExit(255);
    return;
  }
  _WebBreak();
  pageWake();
}

// A tap or Next: a plain Space, a typed character as any key would be.
function pageNext() {
  if (!page.started || page.ended) return;
  pageSendKey('Space', ' ', 0);
}

// F5 and Ctrl+R (Shift or not) reload the page, unless asked to go to the PC.
function pageIsReload(event) {
  return event.key == 'F5' || (event.ctrlKey || event.metaKey) && !event.altKey && /^r$/i.test(event.key);
}

// The keys go to the PC while the screen has the focus; Esc, which the
// demo does not need (any key goes on), hands them back to the page's
// controls, so that no keyboard is ever trapped in the screen.
function pageKeyDown(event) {
  if (event.code == 'AltRight') page.altRight = true;
  var screen = pageElement('screenbox');
  if (page.ended || !page.started || document.activeElement != screen) return;
  if (event.key == 'Escape') {
    event.preventDefault();
    pageElement('next').focus();
    return;
  }
  if (pageIsReload(event) && !pageElement('reload-keys').checked) return;
  var altGraph = page.altRight || event.getModifierState('AltGraph');
  var modifiers = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) |
      (event.altKey && !altGraph ? 4 : 0) | (altGraph ? 8 : 0) |
      (event.getModifierState('NumLock') ? 16 : 0);
  if (pageSendKey(event.code, event.key, modifiers)) event.preventDefault();
}

function pageSendKey(code, key, modifiers) {
  var text = _WebKeyText();
  stringToUTF8(code, text, 32);
  stringToUTF8(key, text + 32, 32);
  var meant = _WebKeyDown(modifiers);
  pageWake();
  return meant;
}

function pageWake() {
  var wake = page.wake;
  page.wake = null;
  if (wake) wake();
}

function pageWaitForInput() {
  pageFlush();
  return new Promise(function (resolve) { page.wake = resolve; });
}

// What the program draws before this wait shows in the frame it ends in, so
// it is not drawn now.
function pageWaitForFrame() {
  return new Promise(function (resolve) { requestAnimationFrame(resolve); });
}

function pageShowMode(graphics) {
  document.body.classList.toggle('graphics', graphics);
}

// The program's pictures go on the canvas when it stops to wait, or ends:
// the last one counts, and the canvas shows it at the next animation frame.
// A picture after a retrace wait is drawn in the frame the wait ended in.
function pagePaint(pixels, presented) {
  if (presented) ++page.presents;
  page.pixels = pixels;
}

function pageFlush() {
  if (!page.pixels) return;
  var rgba = new Uint8ClampedArray(HEAPU8.buffer, page.pixels, 320 * 200 * 4);
  page.pixels = 0;
  pageElement('screen').getContext('2d').putImageData(new ImageData(rgba, 320, 200), 0, 0);
  pageView();
  if (!page.presents || page.presents == page.shown) return;
  if (!page.shown) performance.mark('first-screen');
  page.shown = page.presents;
  document.body.dataset.screens = page.presents;
  var n = Math.min(page.presents, 3);
  pageElement('view').setAttribute('aria-label', kScreenNames[n]);
  // The caption, a live region, tells a screen reader of each new screen.
  pageElement('status').textContent = pageScreenCaption(n);
}

// The canvas shown: the picture at 4:3, first enlarged by whole factors
// with nearest neighbour, so that the smooth scaling to the shown size only
// blends across the edges of whole pixels and every row is as tall as the
// next.
function pageView() {
  var view = pageElement('view');
  var ratio = window.devicePixelRatio || 1;
  var width = Math.max(1, Math.round(view.clientWidth * ratio));
  var height = Math.max(1, Math.round(view.clientHeight * ratio));
  var enlarged = page.enlarged || (page.enlarged = document.createElement('canvas'));
  // A canvas given its size anew starts again from nothing, so only a new
  // size is given.
  pageResize(enlarged, 320 * Math.ceil(width / 320), 200 * Math.ceil(height / 200));
  var context = enlarged.getContext('2d');
  context.imageSmoothingEnabled = false;
  context.drawImage(pageElement('screen'), 0, 0, enlarged.width, enlarged.height);
  pageResize(view, width, height);
  context = view.getContext('2d');
  context.imageSmoothingQuality = 'high';
  context.drawImage(enlarged, 0, 0, width, height);
}

function pageResize(canvas, width, height) {
  if (canvas.width != width) canvas.width = width;
  if (canvas.height != height) canvas.height = height;
}

function pageSetRow(row, html, report) {
  var element = pageElement('console').children[row];
  element.innerHTML = html;
  element.classList.toggle('report', report);
}

function pageExit(status) {
  pageFlush();
  page.ended = true;
  document.body.classList.add('ended');
  document.body.dataset.exitStatus = status;
  // A failure's plain words, the last row of its report, in the caption
  // too: the text screen's are small on a phone.
  var report = document.querySelectorAll('#console > .report');
  var words = report.length > 1 ? report[report.length - 1].textContent.trim().replace(/^textfx: /, '') : '';
  pageElement('status').textContent = status == 0 ? 'The demo has ended.'
      : status == 255 ? 'Stopped by Break.'
      : 'The run failed with code ' + status + ': ' + (words ? words + '.' : 'the screen says why.');
  // The focus on a button that goes away goes to the one in its place, so a
  // keyboard's Enter or Space runs the demo again.
  var focused = document.activeElement;
  pageElement('next').hidden = true;
  pageElement('break').hidden = true;
  pageElement('again').hidden = false;
  if (focused == pageElement('next') || focused == pageElement('break')) pageElement('again').focus();
}
