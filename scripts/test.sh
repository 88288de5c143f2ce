#!/bin/sh
# Sets everything up on a fresh Debian 12 machine, builds everything and runs the tests.
set -eu
cd "$(dirname "$0")/.."
sh scripts/setup.sh
cmake --preset debug >/dev/null
cmake --build --preset debug
# Tests draw and play sound without a display or a sound card.
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-dummy}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
jobs="$(nproc 2>/dev/null || echo 2)"
exec ctest --preset debug -j "$jobs" -LE fuzz "$@"
