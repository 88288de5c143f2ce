// Renders sound tables into WAV files off the page's main thread, with the same renderer the
// native build uses (quillbarrow-synth.wasm). The page fetches the renderer once and hands every
// worker the same compiled module. Messages in: {script, module} first (the renderer's script
// address and its compiled module, or its bytes), then {table, text}; out: {table, wav} or
// {table, error}.
'use strict';
var ready = null;
function start(init) {
  importScripts(init.script);
  return createSynth({
    instantiateWasm: function (imports, receive) {
      var made = init.module instanceof WebAssembly.Module ? WebAssembly.instantiate(init.module, imports).then(function (instance) {
        return { instance: instance, module: init.module };
      }) : WebAssembly.instantiate(init.module, imports);
      made.then(function (r) {
        receive(r.instance, r.module);
      }, function (err) {
        self.postMessage({ table: '', error: 'the sound renderer did not start (' + (err && err.message || err) + ')' });
      });
      return {};
    },
  });
}
self.onmessage = function (event) {
  var job = event.data;
  if (job.script) {
    ready = start(job);
    return;
  }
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
