// The page's sound renderer, run in a web worker: the browser build ships the sound tables and
// renders them on the player's first start (the rendered sounds are about 50 MB, the tables
// under 200 KB), through the same code the native build renders its assets with.
#include <emscripten/emscripten.h>

#include <exception>
#include <string>

#include "tools/synth/Store.h"

namespace {
std::string lastError;
}

/// Renders the table file at `table` into the WAV file `wav` (paths in the worker's own file
/// system). Returns 0, or 1 with the reason left for qb_synth_error.
extern "C" EMSCRIPTEN_KEEPALIVE int qb_synth_render(const char* table, const char* wav) {
  try {
    lastError.clear();
    qb::synth::renderFile(table, wav);
    return 0;
  } catch (const std::exception& e) {
    lastError = e.what();
    return 1;
  }
}

/// Why the last render failed ("" after one that worked).
extern "C" EMSCRIPTEN_KEEPALIVE const char* qb_synth_error() { return lastError.c_str(); }
