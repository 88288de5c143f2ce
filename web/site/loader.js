// Loads the game: downloads the program and its assets with a progress bar, keeps the browser's
// own gestures (scrolling, zooming, the copied mouse events of a touch) off the game, and
// registers the service worker that lets it start offline.
(function () {
  'use strict';
  var build = window.qbBuild || { id: 'dev', sizes: {} };
  var loading = document.getElementById('loading');
  var fill = document.getElementById('fill');
  var statusLine = document.getElementById('status');
  var canvas = document.getElementById('canvas');
  var page = (window.qbPage = window.qbPage || {});

  function status(text) {
    statusLine.textContent = text;
  }
  page.onError = function (text) {
    loading.style.display = '';
    loading.classList.add('failed');
    status(text);
    console.error('quillbarrow: ' + text);
  };
  // A run with an end given in the address (a test, a benchmark) keeps its last frame on screen;
  // a game the player left says how to come back.
  page.onStopped = function (code, withOptions) {
    if (withOptions) return;
    loading.style.display = '';
    fill.parentNode.style.display = 'none';
    status(code === 0 ? 'Thanks for playing. Reload the page to play again.' : 'The game stopped. Reload the page to try again.');
  };
  page.onFirstFrame = function () {
    loading.style.display = 'none';
    canvas.focus();
  };

  // A touch is handled as a touch only: cancelling it stops the browser from also sending the
  // mouse events it copies from a tap, and from scrolling or zooming the page.
  ['touchstart', 'touchmove', 'touchend', 'touchcancel'].forEach(function (type) {
    canvas.addEventListener(type, function (e) {
      if (e.cancelable) e.preventDefault();
    }, { passive: false });
  });
  // The game's input layer cancels every touch it handles; a touch the browser has made
  // uncancelable (while the page goes fullscreen or turns) would only earn a console warning.
  if (window.TouchEvent) {
    var cancelTouch = Event.prototype.preventDefault;
    TouchEvent.prototype.preventDefault = function () {
      if (this.cancelable) cancelTouch.call(this);
    };
  }
  document.addEventListener('gesturestart', function (e) {
    e.preventDefault();
  });
  document.addEventListener('dblclick', function (e) {
    e.preventDefault();
  });
  // Keys the page would scroll or search with belong to the game.
  window.addEventListener('keydown', function (e) {
    if (['Space', 'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Slash', 'Quote'].indexOf(e.code) >= 0) e.preventDefault();
  });
  // The canvas covers the whole viewport in whole CSS pixels: a fractional size would leave the
  // canvas a pixel short (a seam down the picture) once SDL rounds it down.
  function fitCanvas() {
    var vv = window.visualViewport;
    var w = Math.ceil(Math.max(window.innerWidth, document.documentElement.clientWidth, vv ? vv.width * vv.scale : 0));
    var h = Math.ceil(Math.max(window.innerHeight, document.documentElement.clientHeight, vv ? vv.height * vv.scale : 0));
    canvas.style.width = w + 'px';
    canvas.style.height = h + 'px';
  }
  fitCanvas();
  window.addEventListener('resize', fitCanvas);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', fitCanvas);

  // Fullscreen and a landscape lock at the first touch or key, unless the player turned the
  // Fullscreen setting off; the setting turned on again asks once more. The installed app is
  // fullscreen and landscape by its manifest already.
  var screenMode = (page.screenMode = { wanted: true, requests: 0, locks: 0, gestured: false, lastGesture: -1e9 });
  function installed() {
    return matchMedia('(display-mode: fullscreen)').matches || matchMedia('(display-mode: standalone)').matches ||
      navigator.standalone === true;
  }
  function inFullscreen() {
    return !!(document.fullscreenElement || document.webkitFullscreenElement);
  }
  function lockLandscape() {
    var o = screen.orientation;
    if (!o || !o.lock) return;
    screenMode.locks++;
    o.lock('landscape').catch(function () {});
  }
  function goFullscreen() {
    if (installed() || inFullscreen()) return lockLandscape();
    var root = document.documentElement;
    var request = root.requestFullscreen || root.webkitRequestFullscreen;
    if (!request) return lockLandscape();
    screenMode.requests++;
    var asked;
    try {
      asked = request.call(root, { navigationUI: 'hide' });
    } catch (e) {
      return;
    }
    // The lock needs fullscreen in most browsers: asked once it is granted.
    if (asked && asked.then) asked.then(lockLandscape, function () {});
    else lockLandscape();
  }
  function leaveFullscreen() {
    var o = screen.orientation;
    if (o && o.unlock) {
      try {
        o.unlock();
      } catch (e) {}
    }
    if (!inFullscreen()) return;
    var exit = document.exitFullscreen || document.webkitExitFullscreen;
    if (exit) {
      var p = exit.call(document);
      if (p && p.catch) p.catch(function () {});
    }
  }
  function firstGesture(e) {
    if (e.type === 'keydown' && e.key === 'Escape') return;  // no activation: the browser refuses it
    screenMode.lastGesture = performance.now();
    if (screenMode.gestured) return;
    screenMode.gestured = true;
    if (screenMode.wanted) goFullscreen();
  }
  ['pointerup', 'touchend', 'keydown', 'mousedown'].forEach(function (type) {
    window.addEventListener(type, firstGesture, { capture: true });
  });
  // From the game (the Fullscreen setting) or from the stored preferences (quiet: no request).
  page.setFullscreen = function (on, quiet) {
    var was = screenMode.wanted;
    screenMode.wanted = on;
    if (quiet) return;
    if (!on) return leaveFullscreen();
    // A toggle tapped just now still counts as the player's gesture.
    if (!was && screenMode.gestured && performance.now() - screenMode.lastGesture < 4000) goFullscreen();
  };

  // The first read of the browser's storage did not answer: say so, and offer another try.
  page.onStorageStalled = function (attempt, waitedMs) {
    loading.style.display = '';
    loading.classList.add('failed');
    status('The saved game could not be read: the browser\u2019s storage has not answered for ' +
      Math.round(waitedMs / 1000) + ' s. Another tab or a page left open may hold it.');
    var retry = document.getElementById('retry');
    retry.style.display = '';
    console.warn('quillbarrow: the browser storage did not answer (try ' + attempt + ')');
  };
  page.onStorageAnswered = function () {
    loading.classList.remove('failed');
    document.getElementById('retry').style.display = 'none';
    status('Starting\u2026');
  };
  document.getElementById('retry').addEventListener('click', function () {
    status('Trying again\u2026');
    this.style.display = 'none';
    loading.classList.remove('failed');
    if (page.retryStorage) page.retryStorage();
  });

  // The files fetched here, kept for the offline cache until the game has started.
  var kept = {};
  function keepForOffline(name, body, type) {
    kept[name] = { body: body, type: type };
  }
  // A script fetched once and run from this copy (its bytes also go to the offline cache).
  function fetchScript(name) {
    return fetch(name, { cache: 'no-cache' }).then(function (r) {
      if (!r.ok) throw new Error(name + ': ' + r.status + ' ' + r.statusText);
      return r.blob();
    }).then(function (b) {
      keepForOffline(name, b, 'text/javascript; charset=utf-8');
      return URL.createObjectURL(new Blob([b], { type: 'text/javascript' }));
    });
  }

  // The downloads share one bar, weighted by their sizes (the sounds are prepared while the game
  // already runs).
  var names = ['quillbarrow.wasm', 'quillbarrow.data'];
  var got = {};
  function progress() {
    var total = 0;
    var have = 0;
    names.forEach(function (n) {
      var size = build.sizes[n] || 1;
      total += size;
      have += Math.min(got[n] || 0, size);
    });
    var share = have / total;
    fill.style.width = Math.round(100 * share) + '%';
  }
  // The program's files are checked with the host at each start without a service worker (a
  // conditional request: nothing is sent again when unchanged), so they always match this page.
  function download(name) {
    return fetch(name, { cache: 'no-cache' }).then(function (response) {
      if (!response.ok) throw new Error(name + ': ' + response.status + ' ' + response.statusText);
      if (!response.body || !response.body.getReader) {
        return response.arrayBuffer().then(function (b) {
          got[name] = b.byteLength;
          progress();
          return b;
        });
      }
      var reader = response.body.getReader();
      var parts = [];
      var length = 0;
      function pump() {
        return reader.read().then(function (r) {
          if (r.done) {
            var out = new Uint8Array(length);
            var at = 0;
            parts.forEach(function (p) {
              out.set(p, at);
              at += p.length;
            });
            return out.buffer;
          }
          parts.push(r.value);
          length += r.value.length;
          got[name] = length;
          progress();
          return pump();
        });
      }
      return pump();
    });
  }

  // The rendered sounds are kept in the browser's storage under a key that changes with their
  // table and the renderer; a browser that keeps nothing (private windows) renders them again.
  var SOUND_DB = 'quillbarrow-sounds';
  function openSoundCache() {
    return new Promise(function (resolve) {
      if (!window.indexedDB) return resolve(null);
      var req;
      try {
        req = indexedDB.open(SOUND_DB, 1);
      } catch (e) {
        return resolve(null);
      }
      req.onupgradeneeded = function () {
        req.result.createObjectStore('wav');
      };
      req.onsuccess = function () {
        resolve(req.result);
      };
      req.onerror = function () {
        console.warn('quillbarrow: rendered sounds cannot be kept (' + req.error + '); they are rendered at every start');
        resolve(null);
      };
    });
  }
  function cacheCall(db, mode, work) {
    return new Promise(function (resolve) {
      if (!db) return resolve(null);
      var tx;
      try {
        tx = db.transaction('wav', mode);
      } catch (e) {
        return resolve(null);
      }
      var result = null;
      work(tx.objectStore('wav'), function (r) {
        result = r;
      });
      tx.oncomplete = function () {
        resolve(result);
      };
      tx.onerror = tx.onabort = function () {
        console.warn('quillbarrow: the store of rendered sounds failed (' + tx.error + ')');
        resolve(null);
      };
    });
  }
  function cachedSounds(db, sounds) {
    return cacheCall(db, 'readonly', function (store, done) {
      var found = {};
      sounds.forEach(function (s) {
        var r = store.get(s.key);
        r.onsuccess = function () {
          if (r.result instanceof ArrayBuffer) found[s.key] = r.result;
        };
      });
      done(found);
    }).then(function (found) {
      return found || {};
    });
  }
  // Stores the new sounds and drops those no table asks for any more.
  function keepSounds(db, sounds, rendered) {
    return cacheCall(db, 'readwrite', function (store) {
      var wanted = {};
      sounds.forEach(function (s) {
        wanted[s.key] = true;
      });
      Object.keys(rendered).forEach(function (key) {
        store.put(rendered[key], key);
      });
      var keys = store.getAllKeys();
      keys.onsuccess = function () {
        keys.result.forEach(function (k) {
          if (!wanted[k]) store.delete(k);
        });
      };
    });
  }
  // The renderer, fetched once for all the workers: their script, the renderer's script (both as
  // addresses of this page's copies) and its compiled module.
  function fetchRenderer() {
    var text = function (name) {
      return fetchScript(name);
    };
    var wasm = download('quillbarrow-synth.wasm').then(function (bytes) {
      keepForOffline('quillbarrow-synth.wasm', bytes, 'application/wasm');
      var compiled = WebAssembly.compile ? WebAssembly.compile(bytes) : Promise.reject(new Error('no compile'));
      return compiled.then(function (module) {
        return { module: module, bytes: bytes };
      }, function () {
        return { module: bytes, bytes: bytes };
      });
    });
    return Promise.all([text('synth-worker.js'), text('quillbarrow-synth.js'), wasm]);
  }
  // Renders the tables in a few workers, in the list's order (what is heard first comes first);
  // `each(sound, wav)` takes every one as it is done.
  function renderSounds(todo, each) {
    if (!todo.length) return Promise.resolve({});
    if (!window.Worker) return Promise.reject(new Error('this browser has no workers to prepare the sounds with'));
    return fetchRenderer().then(function (parts) {
      return renderWith(todo, parts[0], parts[1], parts[2], each);
    });
  }
  function renderWith(todo, workerUrl, synthUrl, module, each) {
    return new Promise(function (resolve, reject) {
      var out = {};
      var cores = navigator.hardwareConcurrency || 2;
      var count = Math.max(1, Math.min(4, cores - 1, todo.length));
      var next = 0;
      var left = todo.length;
      var workers = [];
      var failed = false;
      function give(worker) {
        if (next >= todo.length) return worker.terminate();
        var s = todo[next++];
        worker.job = s;
        worker.postMessage({ table: s.table, text: s.text });
      }
      for (var i = 0; i < count; i++) {
        var w = new Worker(workerUrl);
        try {
          w.postMessage({ script: synthUrl, module: module.module });
        } catch (e) {
          // A browser that cannot hand a compiled module to a worker gets the bytes.
          w.postMessage({ script: synthUrl, module: module.bytes });
        }
        w.onmessage = function (event) {
          var r = event.data;
          if (failed) return;
          if (r.error) {
            failed = true;
            workers.forEach(function (x) {
              x.terminate();
            });
            return reject(new Error(r.error));
          }
          out[this.job.key] = r.wav;
          each(this.job, r.wav);
          if (--left === 0) return resolve(out);
          give(this);
        };
        w.onerror = function (event) {
          if (failed) return;
          failed = true;
          workers.forEach(function (x) {
            x.terminate();
          });
          reject(new Error(event.message || 'the sound renderer did not start'));
        };
        workers.push(w);
        give(w);
      }
    });
  }
  // The sounds: those kept from an earlier start go into the game's files before it starts; the
  // rest are rendered while it runs and written in as each is done. Until then the game asks
  // qbPage.soundPending for them and plays them once they are there; one that cannot be made is
  // no longer pending, so the game reports it as a missing sound.
  page.sounds = { cached: 0, rendered: 0, ms: 0, failed: null };
  var pending = {};  // WAV file name -> the sound still being prepared
  var gameFiles = null;  // the game's file system once it runs
  var early = [];  // sounds done before then
  page.soundPending = function (path) {
    return pending[path.substring(path.lastIndexOf('/') + 1)] === true;
  };
  var SOUND_DIR = '/assets/build/sounds/';
  function putSound(wav, bytes) {
    if (!gameFiles) return early.push({ wav: wav, bytes: bytes });
    gameFiles.writeFile(SOUND_DIR + wav, new Uint8Array(bytes), { canOwn: true });
    delete pending[wav];
  }
  // Answers the list of sounds to render (the kept ones are already waiting in `early`).
  function listSounds() {
    var began = performance.now();
    return fetch('sounds.json', { cache: 'no-cache' })
      .then(function (response) {
        if (!response.ok) throw new Error('sounds.json: ' + response.status + ' ' + response.statusText);
        return response.text();
      })
      .then(function (text) {
        keepForOffline('sounds.json', text, 'application/json');
        return JSON.parse(text);
      })
      .then(function (list) {
        var sounds = list.sounds;
        return openSoundCache().then(function (db) {
          return cachedSounds(db, sounds).then(function (found) {
            var todo = sounds.filter(function (s) {
              return !found[s.key];
            });
            sounds.forEach(function (s) {
              if (found[s.key]) putSound(s.wav, found[s.key]);
              else pending[s.wav] = true;
            });
            page.sounds = { cached: sounds.length - todo.length, rendered: 0, ms: performance.now() - began, failed: null };
            return { db: db, sounds: sounds, todo: todo, began: began };
          });
        });
      });
  }
  function renderLater(job) {
    return renderSounds(job.todo, function (s, wav) {
      putSound(s.wav, wav);
      page.sounds.rendered++;
    }).then(function (rendered) {
      page.sounds.ms = performance.now() - job.began;
      return keepSounds(job.db, job.sounds, rendered);
    }, function (err) {
      page.sounds.failed = err.message;
      console.warn('quillbarrow: some sounds could not be prepared (' + err.message + '); the game plays without them');
      Object.keys(pending).forEach(function (wav) {
        delete pending[wav];
      });
    }).then(function () {
      if (job.db) job.db.close();
    });
  }

  // The program uses WebAssembly's vector instructions (every phone browser since 2023): an older
  // browser is told so at once instead of failing after the download. The probe is one function
  // returning a vector (i8x16.splat, i8x16.popcnt).
  function vectorsSupported() {
    var probe = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 10, 1, 8, 0, 65, 0,
      253, 15, 253, 98, 11]);
    try {
      return typeof WebAssembly === 'object' && WebAssembly.validate(probe);
    } catch (e) {
      return false;
    }
  }

  function start() {
    if (!vectorsSupported()) {
      page.onError('This browser is too old to run the game. Chrome or Edge 91, Safari 16.4, Firefox 89 or newer can.');
      return;
    }
    status('Loading…');
    var sounds = listSounds().catch(function (err) {
      throw new Error('the sounds could not be prepared: ' + err.message);
    });
    var program = fetchScript('quillbarrow.js');
    var downloads = Promise.all(names.map(download));
    // The renderer is fetched once the program is in, so the two do not share a slow link.
    page.soundsReady = Promise.all([downloads, sounds, program]).then(function (loaded) {
      return renderLater(loaded[1]);
    }, function () {});
    Promise.all([downloads, sounds, program])
      .then(function (loaded) {
        var files = loaded[0];
        program = loaded[2];
        keepForOffline('quillbarrow.wasm', files[0], 'application/wasm');
        keepForOffline('quillbarrow.data', files[1], 'application/octet-stream');
        status('Starting…');
        window.Module = window.Module || {};
        Module.wasmBinary = files[0];
        Module.getPreloadedPackage = function () {
          return files[1];
        };
        // The game reads its sounds where the native build writes them.
        Module.preRun = [].concat(Module.preRun || [], function () {
          FS.mkdirTree(SOUND_DIR);
          gameFiles = FS;
          early.forEach(function (w) {
            putSound(w.wav, w.bytes);
          });
          early = [];
        });
        var script = document.createElement('script');
        script.src = program;
        script.onerror = function () {
          page.onError('The game could not be loaded. Check the connection and reload.');
        };
        document.body.appendChild(script);
      })
      .catch(function (err) {
        page.onError('The game could not be downloaded (' + err.message + '). Check the connection and reload.');
      });
  }

  // One game per browser: two tabs would share the saved data and each overwrite the other's
  // progress. A second tab waits, saying why, and starts once the first is closed.
  var LOCK = 'quillbarrow-data-folder';
  page.waitingForOtherTab = false;
  if (navigator.locks && navigator.locks.request) {
    var holdForever = function () {
      return new Promise(function () {});
    };
    navigator.locks.request(LOCK, { ifAvailable: true }, function (lock) {
      if (lock) {
        start();
        return holdForever();
      }
      page.waitingForOtherTab = true;
      status('Quillbarrow is already open in another tab. Close it there and the game starts here.');
      navigator.locks.request(LOCK, function () {
        page.waitingForOtherTab = false;
        start();
        return holdForever();
      });
      return undefined;
    });
  } else {
    start();
  }

  // Offline play: once the game draws, the files this page fetched go into this build's cache,
  // and the service worker (registered after that) fetches only what is still missing.
  function fillOfflineCache() {
    if (!window.caches || !build.files || navigator.serviceWorker.controller) return Promise.resolve();
    return caches.open('quillbarrow-' + build.id).then(function (cache) {
      return Promise.all(build.files.map(function (f) {
        return cache.match(f).then(function (hit) {
          if (hit) return undefined;
          var k = kept[f];
          if (k) return cache.put(f, new Response(k.body, { headers: { 'Content-Type': k.type } }));
          if (/synth/.test(f)) return undefined;  // not needed this time (the sounds were kept): the worker fetches it
          // What the browser loaded itself (this page, the icons) comes from its own cache.
          return fetch(f, { cache: 'force-cache' }).then(function (r) {
            if (r.ok) return cache.put(f, r);
            return undefined;
          });
        });
      }));
    }).catch(function (err) {
      console.warn('quillbarrow: the files for offline play are fetched again (' + err + ')');
    }).then(function () {
      kept = {};
    });
  }
  var offlineStarted = false;
  page.offlineReady = null;
  function startOffline() {
    if (offlineStarted || !('serviceWorker' in navigator) || !window.isSecureContext) return;
    offlineStarted = true;
    // After the sounds: the renderer's files fetched for them go into the cache from here.
    page.offlineReady = Promise.resolve(page.soundsReady).then(fillOfflineCache).then(function () {
      return navigator.serviceWorker.register('sw.js');
    }).catch(function (err) {
      console.warn('quillbarrow: offline play is unavailable (' + err.message + ')');
    });
  }
  var shownFirst = page.onFirstFrame;
  page.onFirstFrame = function () {
    shownFirst();
    startOffline();
  };
})();
