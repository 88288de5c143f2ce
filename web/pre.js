// The page's side of the game, run inside quillbarrow.js before the program starts: options
// from the address, the browser's storage under the data folder, the safe-area insets, sound
// after the first touch or key, and what the loading screen and the tests read (window.qbPage).
(function () {
  'use strict';
  var page = (window.qbPage = window.qbPage || {});
  page.state = { frame: 0, time: 0, paused: false, firstFrameAt: null, stopped: null };
  page.syncs = 0;

  Module.canvas = document.getElementById('canvas');

  // Options from the address (?scene=1&seed=4): the same ones as on a desktop, for links to a
  // scene and for the tests; the data folder stays the browser's storage.
  var allowed = { scene: 1, seed: 1, frames: 1, seconds: 1, input: 1, 'record-input': 1, screenshot: 1, log: 0, stats: 0 };
  var args = [];
  new URLSearchParams(location.search).forEach(function (value, key) {
    if (!(key in allowed)) return;
    args.push('--' + key);
    if (allowed[key]) args.push(value);
  });
  Module.arguments = args;

  // The data folder lives in memory and is copied to IndexedDB after each save; it is read back
  // before the program starts, so the first load of the save sees the last session's file.
  var storageOk = true;
  var syncing = false;
  var again = false;
  Module.preRun = [].concat(Module.preRun || [], function () {
    FS.mkdir('/persist');
    FS.mount(IDBFS, {}, '/persist');
    addRunDependency('qb-storage');
    FS.syncfs(true, function (err) {
      if (err) {
        storageOk = false;
        console.warn('quillbarrow: the browser storage cannot be read (' + err + '); progress will not be kept');
      }
      removeRunDependency('qb-storage');
    });
  });
  page.syncStorage = function () {
    if (!storageOk) return;
    if (syncing) {
      again = true;
      return;
    }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.warn('quillbarrow: the browser storage cannot be written (' + err + ')');
      else page.syncs++;
      if (again) {
        again = false;
        page.syncStorage();
      }
    });
  };
  page.storageIdle = function () {
    return !syncing && !again;
  };

  // Safe-area insets in canvas pixels, measured on a probe the style sheet pads with env().
  var probe = document.getElementById('safe-probe');
  var sides = ['paddingLeft', 'paddingTop', 'paddingRight', 'paddingBottom'];
  var insets = [0, 0, 0, 0];
  function measureInsets() {
    if (!probe) return;
    var cs = getComputedStyle(probe);
    var scale = Module.canvas.clientWidth > 0 ? Module.canvas.width / Module.canvas.clientWidth : 1;
    for (var k = 0; k < 4; k++) insets[k] = (parseFloat(cs[sides[k]]) || 0) * scale;
  }
  page.safeInset = function (k) {
    return insets[k] || 0;
  };
  window.addEventListener('resize', measureInsets);

  // Browsers keep sound off until the player touches or presses something: every audio context
  // made (OpenAL makes one) is resumed then.
  var contexts = [];
  var BaseContext = window.AudioContext || window.webkitAudioContext;
  if (BaseContext) {
    var Tracked = function (options) {
      var c = new BaseContext(options);
      contexts.push(c);
      return c;
    };
    Tracked.prototype = BaseContext.prototype;
    window.AudioContext = Tracked;
    window.webkitAudioContext = Tracked;
  }
  function unlockAudio() {
    contexts.forEach(function (c) {
      if (c.state !== 'running') c.resume();
    });
  }
  ['touchend', 'pointerup', 'keydown', 'mousedown'].forEach(function (type) {
    window.addEventListener(type, unlockAudio, { capture: true });
  });
  page.audioState = function () {
    return contexts.map(function (c) {
      return c.state;
    });
  };

  // The program reports each frame; the first one takes the loading screen away.
  page.work = [];  // what the last frames cost, milliseconds (the benchmark reads it)
  page.frameDrawn = function (frame, time, paused, workMs, scene) {
    var s = page.state;
    s.scene = scene;
    s.frame = frame;
    s.time = time;
    s.paused = !!paused;
    page.work.push(workMs);
    if (page.work.length > 1200) page.work.splice(0, 600);
    if (s.firstFrameAt === null) {
      s.firstFrameAt = performance.now();
      measureInsets();
      if (page.onFirstFrame) page.onFirstFrame();
    }
  };
  // The position of the first object with a tag, world units ([x, y]; null when there is none).
  page.taggedPosition = function (tag) {
    var x = Module.ccall('qb_tagged_position', 'number', ['string', 'number'], [tag, 0]);
    var y = Module.ccall('qb_tagged_position', 'number', ['string', 'number'], [tag, 1]);
    return isNaN(x) ? null : [x, y];
  };
  page.stopped = function (code) {
    page.state.stopped = code;
    if (page.onStopped) page.onStopped(code, args.length > 0);
  };
  Module.onAbort = function (what) {
    if (page.onError) page.onError('The game stopped: ' + what);
  };
})();
