// SPDX-License-Identifier: Zlib
// The playground's animations: the picture as --animate's frames, played
// by the clock while a motion is chosen, and the whole animation as
// textfx-render's GIF or APNG file. After playground_page.js, whose
// settings, layout and picture it takes.

var kMotions = ['cycle', 'typewriter', 'wave', 'rainbow'];
var motion = { chosen: -1, start: 0, shown: -1, timer: 0 };

function motionShowFrame() {
  motion.timer = 0;
  if (motion.chosen < 0) return;
  var settings = playSettings();
  if (playIsEmpty(settings)) return;
  var fps = _PlaygroundFps() || 10;
  var due = Math.floor((performance.now() - motion.start) * fps / 1000);
  if (due != motion.shown) {
    motion.shown = due;
    _PlaygroundSetFrame(due);
    var rgba = playRender(kOutputPicture, settings.style, settings, playLayout(settings));
    if (rgba) playPaint(playElement('picture'), rgba);
    document.body.dataset.frames = due;
  }
  // The next frame's time, as the command's player keeps it.
  motion.timer = setTimeout(motionShowFrame, Math.max(1, (due + 1) * 1000 / fps - (performance.now() - motion.start)));
}

function motionChoose() {
  motion.chosen = kMotions.indexOf(playElement('motion').value);
  _PlaygroundSetMotion(motion.chosen);
  _PlaygroundSetFrame(0);
  ['download-gif', 'download-apng'].forEach(function (id) { playElement(id).disabled = motion.chosen < 0; });
  clearTimeout(motion.timer);
  motion.start = performance.now();
  motion.shown = -1;
  playDraw();
  motionShowFrame();
}

function motionDownload(format) {
  var settings = playSettings();
  var layout = playLayout(settings);
  var size = _malloc(4);
  var at = playWithString(settings.text, function (text, length) {
    return _PlaygroundAnimation(text, length, settings.style, settings.colour, settings.align, layout.wrap,
                                layout.scale, settings.background, format, size);
  });
  var bytes = at ? HEAPU8.slice(at, at + HEAPU32[size >> 2]) : null;
  _free(size);
  if (!bytes) {
    playStatus('This animation is too large to make.');
    return;
  }
  var name = (playElement('text').value.normalize('NFC').toLowerCase().replace(/[^\p{L}\p{N}]+/gu, '-')
      .replace(/^-+|-+$/g, '').slice(0, 40) || 'textfx') + (format ? '.png' : '.gif');
  var link = document.createElement('a');
  link.href = URL.createObjectURL(new File([bytes], name, { type: format ? 'image/apng' : 'image/gif' }));
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(function () { URL.revokeObjectURL(link.href); }, 1000);
  playStatus('Downloaded ' + name + ', ' + bytes.length + ' bytes.');
}

// The controls once the program is there, beside the page's own.
var motionPageStarts = Module.onRuntimeInitialized;
Module.onRuntimeInitialized = function () {
  motionPageStarts();
  playElement('motion').addEventListener('change', motionChoose);
  playElement('download-gif').addEventListener('click', function () { motionDownload(0); });
  playElement('download-apng').addEventListener('click', function () { motionDownload(1); });
};
