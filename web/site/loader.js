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
  // A phone that can be held sideways by the page is, once the player plays full screen.
  window.addEventListener('touchend', function lockOnce() {
    var o = screen.orientation;
    if (o && o.lock && (document.fullscreenElement || matchMedia('(display-mode: fullscreen)').matches)) {
      o.lock('landscape').catch(function () {});
    }
  }, { once: true });

  // The downloads share one bar, weighted by their sizes; sounds rendered here on a first start
  // take the second half of it.
  var names = ['quillbarrow.wasm', 'quillbarrow.data'];
  var got = {};
  var renderShare = { need: 0, done: 0 };
  function progress() {
    var total = 0;
    var have = 0;
    names.forEach(function (n) {
      var size = build.sizes[n] || 1;
      total += size;
      have += Math.min(got[n] || 0, size);
    });
    var share = have / total;
    if (renderShare.need > 0) share = (share + renderShare.done / renderShare.need) / 2;
    fill.style.width = Math.round(100 * share) + '%';
  }
  function download(name) {
    return fetch(name).then(function (response) {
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
  // Renders the tables in a few workers, longest first (the list comes in that order).
  function renderSounds(todo) {
    return new Promise(function (resolve, reject) {
      var out = {};
      if (!todo.length) return resolve(out);
      if (!window.Worker) return reject(new Error('this browser has no workers to prepare the sounds with'));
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
        var w = new Worker('synth-worker.js');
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
          renderShare.done++;
          progress();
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
  page.sounds = { cached: 0, rendered: 0, ms: 0 };
  function prepareSounds() {
    var began = performance.now();
    return fetch('sounds.json')
      .then(function (response) {
        if (!response.ok) throw new Error('sounds.json: ' + response.status + ' ' + response.statusText);
        return response.json();
      })
      .then(function (list) {
        var sounds = list.sounds;
        return openSoundCache().then(function (db) {
          return cachedSounds(db, sounds).then(function (found) {
            var todo = sounds.filter(function (s) {
              return !found[s.key];
            });
            renderShare.need = todo.length;
            if (todo.length) status('Loading… (preparing the sounds, first start only)');
            progress();
            return renderSounds(todo).then(function (rendered) {
              return keepSounds(db, sounds, rendered).then(function () {
                if (db) db.close();
                page.sounds = { cached: sounds.length - todo.length, rendered: todo.length, ms: performance.now() - began };
                return sounds.map(function (s) {
                  return { wav: s.wav, bytes: found[s.key] || rendered[s.key] };
                });
              });
            });
          });
        });
      });
  }

  function start() {
    status('Loading…');
    var sounds = prepareSounds().catch(function (err) {
      throw new Error('the sounds could not be prepared: ' + err.message);
    });
    Promise.all([Promise.all(names.map(download)), sounds])
      .then(function (loaded) {
        var files = loaded[0];
        var wavs = loaded[1];
        status('Starting…');
        window.Module = window.Module || {};
        Module.wasmBinary = files[0];
        Module.getPreloadedPackage = function () {
          return files[1];
        };
        // The game reads its sounds where the native build writes them.
        Module.preRun = [].concat(Module.preRun || [], function () {
          FS.mkdirTree('/assets/build/sounds');
          wavs.forEach(function (w) {
            FS.writeFile('/assets/build/sounds/' + w.wav, new Uint8Array(w.bytes), { canOwn: true });
          });
          wavs = null;
        });
        var script = document.createElement('script');
        script.src = 'quillbarrow.js';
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

  if ('serviceWorker' in navigator && window.isSecureContext) {
    navigator.serviceWorker.register('sw.js').catch(function (err) {
      console.warn('quillbarrow: offline play is unavailable (' + err.message + ')');
    });
  }
})();
