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
  // A read that does not answer (a page frozen in the back/forward cache may still hold the
  // storage) is waited for a bounded time, then the player is told and may try again; the game
  // never starts without the last session's data, so an empty folder never overwrites a save.
  var MOUNT = '/persist';
  var storageOk = true;
  var syncing = false;
  var again = false;
  var synced = null;  // the folder's files and times at the start of the last completed write
  var syncRound = 0;
  var storageWaitMs = window.qbStorageWaitMs || 10000;
  page.storage = { reads: 0, answered: false, stalled: false, restored: [] };

  // Open storage transactions, so none is left open in a page that is frozen.
  var openTransactions = [];
  if (window.IDBDatabase && IDBDatabase.prototype.transaction) {
    var baseTransaction = IDBDatabase.prototype.transaction;
    IDBDatabase.prototype.transaction = function () {
      var tx = baseTransaction.apply(this, arguments);
      openTransactions.push(tx);
      var forget = function () {
        var at = openTransactions.indexOf(tx);
        if (at >= 0) openTransactions.splice(at, 1);
      };
      tx.addEventListener('complete', forget);
      tx.addEventListener('abort', forget);
      tx.addEventListener('error', forget);
      return tx;
    };
  }

  // The game's writes leave a file's bytes in a signed view of its memory (MEMFS keeps what
  // write() was given): stored as they are, the browser's copy reads back as signed numbers,
  // unlike the game's own. Each file goes to the storage as plain unsigned bytes of its own.
  function storeUnsigned() {
    var storeEntry = IDBFS.storeRemoteEntry;
    IDBFS.storeRemoteEntry = function (store, path, entry, callback) {
      var c = entry && entry.contents;
      if (c && ArrayBuffer.isView(c) && !(c instanceof Uint8Array && c.byteOffset === 0 && c.byteLength === c.buffer.byteLength)) {
        entry.contents = new Uint8Array(c.buffer.slice(c.byteOffset, c.byteOffset + c.byteLength));
      }
      return storeEntry(store, path, entry, callback);
    };
  }

  function folderState() {
    var out = {};
    try {
      IDBFS.getLocalSet({ mountpoint: MOUNT }, function (err, local) {
        if (err) return;
        Object.keys(local.entries).forEach(function (k) {
          out[k] = local.entries[k].timestamp.getTime();
        });
      });
    } catch (e) {}
    return JSON.stringify(out);
  }

  // A copy of the folder's small files in the page's synchronous storage, made whenever the page
  // is hidden or left with a write not finished: a page closed or frozen before the write ends
  // keeps its last save there, and the next start puts it back.
  var BACKUP = 'quillbarrow-unsynced';
  var BACKUP_LIMIT = 256 * 1024;
  function keepBackup() {
    if (!storageOk || !window.localStorage) return;
    try {
      var files = [];
      var size = 0;
      var visit = function (dir) {
        FS.readdir(dir).forEach(function (name) {
          if (name === '.' || name === '..') return;
          var path = dir + '/' + name;
          var st = FS.stat(path);
          if (FS.isDir(st.mode)) return visit(path);
          if (name.indexOf('.tmp-') >= 0 || st.size > 64 * 1024) return;
          var bytes = FS.readFile(path);
          var text = '';
          for (var i = 0; i < bytes.length; i += 8192) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
          size += text.length;
          files.push({ path: path, time: st.mtime.getTime(), data: btoa(text) });
        });
      };
      visit(MOUNT);
      if (size > BACKUP_LIMIT) return;
      localStorage.setItem(BACKUP, JSON.stringify(files));
    } catch (e) {
      console.warn('quillbarrow: no quick copy of the saved data could be kept (' + e + ')');
    }
  }
  function dropBackup() {
    try {
      if (window.localStorage) localStorage.removeItem(BACKUP);
    } catch (e) {}
  }
  // Puts back the files of a copy that are newer than what the storage gave.
  function restoreBackup() {
    var text = null;
    try {
      text = window.localStorage ? localStorage.getItem(BACKUP) : null;
    } catch (e) {}
    if (!text) return false;
    var any = false;
    try {
      JSON.parse(text).forEach(function (f) {
        if (typeof f.path !== 'string' || f.path.indexOf(MOUNT + '/') !== 0) return;
        var have = null;
        try {
          have = FS.stat(f.path).mtime.getTime();
        } catch (e) {}
        if (have !== null && have >= f.time) return;
        var raw = atob(f.data);
        var bytes = new Uint8Array(raw.length);
        for (var i = 0; i < raw.length; i++) bytes[i] = raw.charCodeAt(i);
        FS.mkdirTree(f.path.substring(0, f.path.lastIndexOf('/')));
        FS.writeFile(f.path, bytes);
        FS.utime(f.path, f.time, f.time);
        page.storage.restored.push(f.path);
        any = true;
      });
    } catch (e) {
      console.warn('quillbarrow: the quick copy of the saved data is damaged (' + e + '); it is left unused');
      return false;
    }
    if (any) console.warn('quillbarrow: the last session ended before its data was stored; put back: ' + page.storage.restored.join(', '));
    return any;
  }

  function readStorage() {
    var attempt = ++page.storage.reads;
    var timer = setTimeout(function () {
      if (page.storage.answered) return;
      page.storage.stalled = true;
      if (page.onStorageStalled) page.onStorageStalled(attempt, storageWaitMs);
    }, storageWaitMs);
    FS.syncfs(true, function (err) {
      clearTimeout(timer);
      if (page.storage.answered) return;  // an earlier or later try answered first
      page.storage.answered = true;
      if (page.onStorageAnswered) page.onStorageAnswered();
      if (err) {
        storageOk = false;
        console.warn('quillbarrow: the browser storage cannot be read (' + err + '); progress will not be kept');
      } else {
        synced = restoreBackup() ? null : folderState();
        if (synced !== null) dropBackup();
        readPagePrefs();
      }
      removeRunDependency('qb-storage');
      if (storageOk && synced === null) page.syncStorage();
    });
  }
  // Another try at the first read, on a fresh connection.
  page.retryStorage = function () {
    if (page.storage.answered) return;
    closeStorage();
    readStorage();
  };
  Module.preRun = [].concat(Module.preRun || [], function () {
    storeUnsigned();
    FS.mkdir(MOUNT);
    FS.mount(IDBFS, {}, MOUNT);
    addRunDependency('qb-storage');
    readStorage();
  });

  page.syncStorage = function () {
    if (!storageOk || !page.storage.answered) return;
    if (syncing) {
      again = true;
      return;
    }
    var state = folderState();
    if (state === synced) {
      dropBackup();  // everything is in the storage
      return;  // nothing changed since the last write: no transaction at all
    }
    syncing = true;
    var round = ++syncRound;
    if (document.hidden) keepBackup();
    FS.syncfs(false, function (err) {
      if (round !== syncRound) return;  // abandoned when the page was frozen
      syncing = false;
      if (err) console.warn('quillbarrow: the browser storage cannot be written (' + err + ')');
      else {
        synced = state;
        page.syncs++;
        if (!again && folderState() === synced) dropBackup();
      }
      if (again) {
        again = false;
        page.syncStorage();
      }
    });
  };
  page.storageIdle = function () {
    return !syncing && !again;
  };
  function closeStorage() {
    Object.keys(IDBFS.dbs).forEach(function (name) {
      try {
        IDBFS.dbs[name].close();
      } catch (e) {}
      delete IDBFS.dbs[name];
    });
  }
  // A page going into the back/forward cache is frozen: a storage transaction left open there
  // would hold the storage from the next page. The unfinished write is abandoned (its data is in
  // the quick copy and in memory) and done again if the page comes back.
  window.addEventListener('pagehide', function (e) {
    if (!page.storage.answered) return;
    var unfinished = syncing || folderState() !== synced;
    if (unfinished) keepBackup();
    if (e.persisted) {
      openTransactions.slice().forEach(function (tx) {
        try {
          tx.abort();
        } catch (err) {}
      });
      closeStorage();
      syncRound++;
      syncing = false;
      again = false;
      if (unfinished) synced = null;
    }
  });
  window.addEventListener('pageshow', function (e) {
    if (e.persisted && page.storage.answered) page.syncStorage();
  });

  // What the page needs of the preferences before the game reads them (fullscreen at the first
  // tap, which may come before the game has started).
  function readPagePrefs() {
    try {
      var prefs = JSON.parse(FS.readFile(MOUNT + '/quillbarrow/prefs.json', { encoding: 'utf8' }));
      if (prefs && prefs.fullscreen === 0 && page.setFullscreen) page.setFullscreen(false, true);
    } catch (e) {}
  }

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
  // The program's frames, already in the canvas's byte order: a picture over the program's own
  // memory, made again only when the size changes or the memory grows (the old view is then
  // detached), so each frame is a single copy into the canvas.
  var shown = { ctx: null, canvas: null, image: null, heap: null, ptr: 0, w: 0, h: 0 };
  page.present = function (ptr, w, h) {
    var c = Module.canvas;
    if (shown.canvas !== c) {
      shown.ctx = c.getContext('2d', { alpha: false });
      shown.canvas = c;
    }
    if (c.width !== w || c.height !== h) {
      c.width = w;
      c.height = h;
    }
    if (shown.heap !== HEAPU8.buffer || shown.ptr !== ptr || shown.w !== w || shown.h !== h) {
      shown.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, ptr, w * h * 4), w, h);
      shown.heap = HEAPU8.buffer;
      shown.ptr = ptr;
      shown.w = w;
      shown.h = h;
    }
    shown.ctx.putImageData(shown.image, 0, 0);
  };
  // The position of the first object with a tag, world units ([x, y]; null when there is none).
  page.taggedPosition = function (tag) {
    var x = Module.ccall('qb_tagged_position', 'number', ['string', 'number'], [tag, 0]);
    var y = Module.ccall('qb_tagged_position', 'number', ['string', 'number'], [tag, 1]);
    return isNaN(x) ? null : [x, y];
  };
  // The saved-data panel (the settings' "Saved data"): the save and the last replay downloaded,
  // and a file taken in. The game reads every file strictly before it writes anything: a bad file
  // is refused with one line and nothing changes; a save taken in keeps the one it replaces.
  page.exportFile = function (kind) {
    var path;
    if (kind === 'save') {
      path = Module.ccall('qb_saved_data_folder', 'string', [], []) + '/quillbarrow.quillbarrow';
    } else {
      path = Module.ccall('qb_last_replay', 'string', [], []);
    }
    if (!path) return null;
    try {
      return { name: path.split('/').pop(), bytes: FS.readFile(path) };
    } catch (e) {
      return null;
    }
  };
  page.importBytes = function (name, bytes) {
    var tmp = '/tmp/qb-import';
    try {
      FS.writeFile(tmp, bytes);
    } catch (e) {
      return 'no ' + name + ' was not imported: it could not be read';
    }
    var answer = Module.ccall('qb_import_file', 'string', ['string', 'string'], [tmp, name]);
    try {
      FS.unlink(tmp);
    } catch (e) {}
    return answer;
  };
  var panel = null;
  function say(line) {
    panel.querySelector('.qb-line').textContent = line;
  }
  function download(kind) {
    var f = page.exportFile(kind);
    if (!f) {
      say(kind === 'save' ? 'There is no save yet.' : 'There is no replay yet: play a run first.');
      return;
    }
    var url = URL.createObjectURL(new Blob([f.bytes], { type: 'application/octet-stream' }));
    var a = document.createElement('a');
    a.href = url;
    a.download = f.name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () {
      URL.revokeObjectURL(url);
    }, 10000);
    say('Downloaded ' + f.name + '.');
  }
  page.openSavedData = function () {
    if (!panel) {
      var style = document.createElement('style');
      style.textContent =
        '#qb-saved{position:fixed;inset:0;z-index:3;display:flex;align-items:center;justify-content:center;' +
        'background:rgba(26,20,35,0.92);color:#e8d9b5;font:600 18px/1.3 system-ui,sans-serif;text-align:center}' +
        '#qb-saved .qb-box{display:flex;flex-direction:column;gap:12px;padding:20px;max-width:92vw}' +
        '#qb-saved h2{margin:0;color:#f4c95d;font-size:22px}' +
        '#qb-saved button{min-height:48px;min-width:220px;padding:0 20px;font:inherit;color:#1a1423;' +
        'background:#f4c95d;border:0;border-radius:4px;cursor:pointer}' +
        '#qb-saved button.qb-close{background:#e8d9b5}' +
        '#qb-saved .qb-line{min-height:2.6em;font-size:15px;font-weight:400;max-width:420px}';
      document.head.appendChild(style);
      panel = document.createElement('div');
      panel.id = 'qb-saved';
      panel.innerHTML =
        '<div class="qb-box" role="dialog" aria-label="Saved data"><h2>Saved data</h2>' +
        '<button type="button" data-do="save">Export the save</button>' +
        '<button type="button" data-do="replay">Export the last replay</button>' +
        '<button type="button" data-do="import">Import a save or replay…</button>' +
        '<input type="file" accept=".quillbarrow,.qbreplay" hidden>' +
        '<div class="qb-line" role="status"></div>' +
        '<button type="button" class="qb-close" data-do="close">Close</button></div>';
      document.body.appendChild(panel);
      var input = panel.querySelector('input');
      panel.addEventListener('click', function (e) {
        var what = e.target && e.target.getAttribute && e.target.getAttribute('data-do');
        if (what === 'save' || what === 'replay') download(what);
        else if (what === 'import') input.click();
        else if (what === 'close') panel.style.display = 'none';
      });
      // Keys and touches here are the panel's, not the game's.
      ['keydown', 'keyup', 'touchstart', 'touchend', 'mousedown', 'mouseup'].forEach(function (type) {
        panel.addEventListener(type, function (e) {
          if (type === 'keydown' && e.key === 'Escape') panel.style.display = 'none';
          e.stopPropagation();
        });
      });
      input.addEventListener('change', function () {
        var file = input.files && input.files[0];
        input.value = '';
        if (!file) return;
        if (file.size > 8 * 1024 * 1024) {
          say(file.name + ' was not imported: it is far larger than a save or a replay');
          return;
        }
        file.arrayBuffer().then(function (buf) {
          var answer = page.importBytes(file.name, new Uint8Array(buf));
          say(answer.slice(3));
          page.savedData.last = answer;
        });
      });
    }
    say('');
    panel.style.display = 'flex';
  };
  page.savedData = { last: '' };
  // The settings' way in: a button of the page's own at the top left while the settings show.
  var savedButton = null;
  page.showSavedDataButton = function (on) {
    if (!savedButton) {
      savedButton = document.createElement('button');
      savedButton.id = 'qb-saved-open';
      savedButton.type = 'button';
      savedButton.textContent = 'Saved data';
      savedButton.style.cssText =
        'position:fixed;left:calc(env(safe-area-inset-left) + 8px);top:calc(env(safe-area-inset-top) + 8px);' +
        'z-index:2;min-height:48px;padding:0 18px;font:600 16px system-ui,sans-serif;color:#1a1423;' +
        'background:#f4c95d;border:0;border-radius:4px;cursor:pointer';
      ['touchstart', 'touchend', 'mousedown', 'mouseup'].forEach(function (type) {
        savedButton.addEventListener(type, function (e) {
          e.stopPropagation();
        });
      });
      savedButton.addEventListener('click', function () {
        page.openSavedData();
      });
      document.body.appendChild(savedButton);
    }
    savedButton.style.display = on ? 'block' : 'none';
  };

  page.stopped = function (code) {
    page.state.stopped = code;
    if (page.onStopped) page.onStopped(code, args.length > 0);
  };
  Module.onAbort = function (what) {
    if (page.onError) page.onError('The game stopped: ' + what);
  };
})();
