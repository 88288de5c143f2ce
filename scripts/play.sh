#!/bin/sh
# Sets everything up on a fresh Debian 12 machine, builds the game and starts it.
# Arguments go to the game (for example: --headless --frames 300 --screenshot shot.png).
set -eu
cd "$(dirname "$0")/.."
sh scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target quillbarrow
exec ./build/release/app/quillbarrow "$@"
