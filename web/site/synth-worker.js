// Renders sound tables into WAV files off the page's main thread, with the same renderer the
// native build uses (quillbarrow-synth.wasm). Messages in: {table, text}; out: {table, wav} or
// {table, error}.
'use strict';
importScripts('quillbarrow-synth.js');
var ready = createSynth();
self.onmessage = function (event) {
  var job = event.data;
  ready.then(function (synth) {
    // The table keeps its own path, so a message about it names it.
    var base = '/' + job.table;
    var dir = base.substring(0, base.lastIndexOf('/'));
    if (dir) synth.FS.mkdirTree(dir);
    synth.FS.writeFile(base, job.text);
    var failed = synth.ccall('qb_synth_render', 'number', ['string', 'string'], [base, base + '.wav']);
    if (failed) {
      self.postMessage({ table: job.table, error: synth.ccall('qb_synth_error', 'string', [], []) });
    } else {
      var wav = synth.FS.readFile(base + '.wav');
      synth.FS.unlink(base + '.wav');
      self.postMessage({ table: job.table, wav: wav.buffer }, [wav.buffer]);
    }
    synth.FS.unlink(base);
  }).catch(function (err) {
    self.postMessage({ table: job.table, error: String(err && err.message || err) });
  });
};
