#!/bin/sh
# Installs the Debian 12 packages the build needs, when any is missing: with apt-get when run as
# root, otherwise it prints the exact command to run and stops. Tiled is the level editor the rooms
# are made in; the tests re-save every room with it to prove the maps open there unchanged.
set -eu
PACKAGES="g++ cmake ninja-build pkg-config libsdl2-dev libsdl2-image-dev libbox2d-dev libopenal-dev
nlohmann-json3-dev libglm-dev libgtest-dev libgmock-dev libbenchmark-dev clang tiled"
missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
if [ -n "$missing" ]; then
  if [ "$(id -u)" = "0" ]; then
    echo "installing:$missing"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    # shellcheck disable=SC2086
    apt-get install -y -q --no-install-recommends $missing
  else
    echo "quillbarrow needs these Debian packages. Run:"
    echo "  sudo apt-get install -y$missing"
    exit 1
  fi
fi
