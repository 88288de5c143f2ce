#!/bin/sh
# Sets everything up on a fresh Debian 12 machine, builds everything and runs the tests: the debug
# build's suite, then the same suite under the sanitizers.
set -eu
cd "$(dirname "$0")/.."
sh scripts/setup.sh
cmake --preset debug >/dev/null
cmake --build --preset debug
# The browser build and its test's tools (emscripten, Chromium, puppeteer-core). Only tools that
# cannot be installed skip the browser test (it says why); a build that fails fails here.
mkdir -p build
rm -f build/web-skip.txt
if sh scripts/web-setup.sh; then
  sh scripts/web.sh --build-only --host-preset debug
  if ! [ -d web/node_modules/puppeteer-core ] || [ web/package-lock.json -nt web/node_modules/.package-lock.json ]; then
    (cd web && npm ci --no-audit --no-fund --loglevel=error) ||
      echo "npm could not install puppeteer-core (see above)" >build/web-skip.txt
  fi
else
  echo "the browser build's Debian packages could not be installed (see above)" >build/web-skip.txt
fi
# Tests draw and play sound without a display or a sound card.
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-dummy}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
jobs="$(nproc 2>/dev/null || echo 2)"
ctest --preset debug -j "$jobs" -LE fuzz "$@"
# A CI machine's disk is small: the debug build's objects go before the sanitizer build's arrive.
if [ "${CI:-}" = true ]; then rm -rf build/debug; fi
# The same suite again under the address and undefined-behaviour sanitizers (the asan preset):
# reads of freed memory, overflows and undefined arithmetic fail here even when the debug run
# passes by luck. The browser test ran above; it drives the page, not this build.
cmake --preset asan >/dev/null
cmake --build --preset asan
ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}" \
UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}" \
  exec ctest --preset asan -j "$jobs" -LE 'fuzz|browser' "$@"
