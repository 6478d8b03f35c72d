// The page around the program (emitted in front of the program's own
// script): fetches the data files before main runs and hands them to the
// program's file calls, shows what the program draws, feeds it the
// keyboard, and turns its waits into promises, so the browser sits idle
// while the program waits. Scripts that watch a run read the body's data:
// `screens` counts the pictures shown, `exitStatus` appears at the end.

var page = {
  presents: 0,     // pictures put on the canvas so far
  pixels: 0,       // where the program keeps the picture as RGBA
  frame: 0,        // the animation frame requested, 0 for none
  wake: null,      // resolves the wait for input under way
  files: {},       // name: bytes, or the DOS code of the failure
  handles: [],     // open files: bytes and the position in them
  altRight: false, // held, so the keys it modifies are not left-Alt keys
  ended: false,
};

// The data files, fetched from the folder that the "data" query parameter
// names (a URL relative to the page), else from the page's own folder; the
// fetches start at once, beside the program's own download, and main waits
// for them. Each is kept as its bytes, or as the DOS code of the server's
// answer: a file the server does not have is a file that is not there.
page.fetched = (function () {
  var folder = new URLSearchParams(location.search).get('data') || '.';
  if (!folder.endsWith('/')) folder += '/';
  var base = new URL(folder, location.href);
  return Promise.all(['tex.scr', 'tex.pal', 'font.vga', 'broadway.fnt'].map(function (name) {
    return fetch(new URL(name, base)).then(function (response) {
      if (!response.ok) throw response.status;
      return response.arrayBuffer();
    }).then(function (bytes) {
      page.files[name] = new Uint8Array(bytes);
    }, function (status) {
      page.files[name] = status == 401 || status == 403 ? 5 : status == 404 || status == 410 ? 2 : 162;
    });
  }));
})();

Module.preRun = [function () {
  addRunDependency('data');
  page.fetched.then(function () { removeRunDependency('data'); });
}];

// A handle, or minus the DOS code of the failure.
function pageOpenFile(name) {
  var file = page.files.hasOwnProperty(name) ? page.files[name] : 2;
  if (typeof file == 'number') return -file;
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

function pageOpen() {
  var text = pageElement('console');
  text.textContent = '';
  for (var row = 0; row < 25; ++row) {
    text.appendChild(document.createElement('span'));
    if (row < 24) text.appendChild(document.createTextNode('\n'));
  }
  document.addEventListener('keydown', pageKeyDown);
  document.addEventListener('keyup', function (event) {
    if (event.code == 'AltRight') page.altRight = false;
  });
  window.addEventListener('blur', function () { page.altRight = false; });
  pageElement('break').addEventListener('click', function () {
    if (page.ended) return;
    _WebBreak();
    pageWake();
  });
  new ResizeObserver(pageView).observe(pageElement('view'));
  // The program's exit unwinds it with an exception, which is no error.
  window.addEventListener('unhandledrejection', function (event) {
    if (event.reason instanceof ExitStatus) event.preventDefault();
  });
}

function pageKeyDown(event) {
  if (event.code == 'AltRight') page.altRight = true;
  if (page.ended) return;
  var text = _WebKeyText();
  stringToUTF8(event.code, text, 32);
  stringToUTF8(event.key, text + 32, 32);
  var altGraph = page.altRight || event.getModifierState('AltGraph');
  var modifiers = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) |
      (event.altKey && !altGraph ? 4 : 0) | (altGraph ? 8 : 0) |
      (event.getModifierState('NumLock') ? 16 : 0);
  if (_WebKeyDown(modifiers)) event.preventDefault();
  pageWake();
}

function pageWake() {
  var wake = page.wake;
  page.wake = null;
  if (wake) wake();
}

function pageWaitForInput() {
  return new Promise(function (resolve) { page.wake = resolve; });
}

function pageWaitForFrame() {
  return new Promise(function (resolve) { requestAnimationFrame(resolve); });
}

function pageShowMode(graphics) {
  document.body.classList.toggle('graphics', graphics);
}

// The picture shows at the next animation frame, which is the retrace.
function pagePaint(pixels, presented) {
  page.pixels = pixels;
  if (presented) ++page.presents;
  if (!page.frame) page.frame = requestAnimationFrame(pageDraw);
}

function pageDraw() {
  page.frame = 0;
  var rgba = new Uint8ClampedArray(HEAPU8.buffer, page.pixels, 320 * 200 * 4);
  pageElement('screen').getContext('2d').putImageData(new ImageData(rgba, 320, 200), 0, 0);
  pageView();
  if (page.presents && !document.body.dataset.screens) performance.mark('first-screen');
  if (page.presents) document.body.dataset.screens = page.presents;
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
  enlarged.width = 320 * Math.ceil(width / 320);
  enlarged.height = 200 * Math.ceil(height / 200);
  var context = enlarged.getContext('2d');
  context.imageSmoothingEnabled = false;
  context.drawImage(pageElement('screen'), 0, 0, enlarged.width, enlarged.height);
  view.width = width;
  view.height = height;
  context = view.getContext('2d');
  context.imageSmoothingQuality = 'high';
  context.drawImage(enlarged, 0, 0, width, height);
}

function pageSetRow(row, html) {
  pageElement('console').children[row].innerHTML = html;
}

function pageExit(status) {
  page.ended = true;
  document.body.classList.add('ended');
  document.body.dataset.exitStatus = status;
}
