#!/bin/sh
# Builds the game for browsers and serves it on this machine: installs what is missing, builds
# the libraries once per machine (cached), the assets and the page (build/web), then serves it on
# 127.0.0.1 and prints the address. Copy build/web to any static host to publish it (the headers
# it needs are in build/web/_headers).
#   sh scripts/web.sh [--build-only] [--port N] [--host-preset debug|release]
set -eu
cd "$(dirname "$0")/.."
build_only=0
port=8080
host=release
while [ $# -gt 0 ]; do
  case "$1" in
    --build-only) build_only=1 ;;
    --port) port="${2:?--port needs a number}"; shift ;;
    --host-preset) host="${2:?--host-preset needs debug or release}"; shift ;;
    -h|--help) sed -n '2,7p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
  shift
done
jobs="${QB_JOBS:-6}"
sh scripts/setup.sh
sh scripts/web-setup.sh
QB_WEB_SYSROOT="$(sh scripts/web-sysroot.sh)"
export QB_WEB_SYSROOT NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
# The asset compilers run natively; the page packs what they write.
cmake --preset "$host" >/dev/null
cmake --build --preset "$host" --target assets -j "$jobs"
cmake --preset web -DQB_HOST_ASSETS="$(pwd)/build/$host/assets" >/dev/null
cmake --build --preset web -j "$jobs"
echo "web page: build/web/index.html"
[ "$build_only" = 1 ] && exit 0
exec node web/serve.mjs build/web "$port"
