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

  // Both downloads share one bar, weighted by their sizes.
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
    fill.style.width = Math.round((100 * have) / total) + '%';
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

  status('Loading…');
  Promise.all(names.map(download))
    .then(function (files) {
      status('Starting…');
      window.Module = window.Module || {};
      Module.wasmBinary = files[0];
      Module.getPreloadedPackage = function () {
        return files[1];
      };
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

  if ('serviceWorker' in navigator && window.isSecureContext) {
    navigator.serviceWorker.register('sw.js').catch(function (err) {
      console.warn('quillbarrow: offline play is unavailable (' + err.message + ')');
    });
  }
})();
