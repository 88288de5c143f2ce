#!/bin/sh
# Builds the browser build's libraries (SDL2, SDL2_image with its own PNG loader, Box2D, zlib)
# with emscripten from Debian's source packages, once per machine, into a cached sysroot, and
# copies the header-only libraries (nlohmann-json, glm) beside them. OpenAL comes with emscripten.
# Prints the sysroot's folder on its last line. The folder's name carries the emscripten version,
# the source versions and this script's own hash, so a change of any of them builds a new one.
# Needs the packages of scripts/web-setup.sh; QB_WEB_CACHE overrides the cache folder.
set -eu
cd "$(dirname "$0")/.."
here="$(pwd)"
jobs="${QB_JOBS:-6}"
cache="${QB_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quillbarrow}"

srcver() {  # newest version of a Debian source package the archive offers
  apt-cache showsrc --only-source "$1" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -V | tail -n 1
}
emver="$(dpkg-query -W -f='${Version}' emscripten)"
sdlver="$(srcver libsdl2)"
imgver="$(srcver libsdl2-image)"
b2ver="$(srcver box2d)"
zver="$(srcver zlib)"
for v in "$sdlver" "$imgver" "$b2ver" "$zver"; do
  if [ -z "$v" ]; then
    echo "web-sysroot: Debian's source packages are not listed (run scripts/web-setup.sh first)" >&2
    exit 1
  fi
done
scripthash="$(sha256sum "$0" | cut -c1-10)"
key="$(printf '%s' "em$emver-sdl$sdlver-img$imgver-b2$b2ver-z$zver-$scripthash" | tr -c 'A-Za-z0-9.+-' '_')"
root="$cache/web-sysroot-$key"
if [ -f "$root/.complete" ]; then
  echo "$root"
  exit 0
fi

export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"  # emscripten's linker needs acorn from there
work="$(mktemp -d "${TMPDIR:-/tmp}/qb-web-sysroot.XXXXXX")"
trap 'rm -rf "$work"' EXIT
rm -rf "$root"
mkdir -p "$root"
log="$root/build.log"
echo "web-sysroot: building the libraries into $root (a few minutes, once; log in $log)" >&2

step() { echo "web-sysroot: $*" >&2; }
run() { "$@" >>"$log" 2>&1 || { echo "web-sysroot: failed: $* (see $log)" >&2; tail -n 30 "$log" >&2; exit 1; }; }

(cd "$work" && run apt-get source -q --download-only=no libsdl2="$sdlver" libsdl2-image="$imgver" box2d="$b2ver" zlib="$zver")
srcdir() { find "$work" -maxdepth 1 -mindepth 1 -type d -name "$1-[0-9]*" | head -n 1; }

ecmake() {  # configure, build and install one CMake project into the sysroot
  src="$1"; shift
  run emcmake cmake -S "$src" -B "$src/qb-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$root" -DCMAKE_PREFIX_PATH="$root" -DCMAKE_FIND_ROOT_PATH="$root" \
    -DBUILD_SHARED_LIBS=OFF "$@"
  run cmake --build "$src/qb-build" -j "$jobs"
  run cmake --install "$src/qb-build"
}

step "zlib $zver"
z="$(srcdir zlib)"
(cd "$z" && run emconfigure ./configure --static --prefix="$root" && run emmake make -j "$jobs" install)

step "Box2D $b2ver"
ecmake "$(srcdir box2d)" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF

step "SDL2 $sdlver (its configure checks take minutes under emscripten)"
ecmake "$(srcdir libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF

step "SDL2_image $imgver"
# Its installed config asks for a PNG package even with the bundled loader: an empty stand-in.
mkdir -p "$root/lib/cmake/PNG"
cat >"$root/lib/cmake/PNG/PNGConfig.cmake" <<'EOF'
# SDL2_image decodes PNG with its bundled loader here; this empty target satisfies its config.
if(NOT TARGET PNG::PNG)
  add_library(PNG::PNG INTERFACE IMPORTED)
endif()
EOF
formats=""
for f in AVIF BMP GIF JPG JXL LBM PCX PNM QOI SVG TGA TIF WEBP XCF XPM XV; do formats="$formats -DSDL2IMAGE_$f=OFF"; done
# shellcheck disable=SC2086
ecmake "$(srcdir libsdl2-image)" -DSDL2_DIR="$root/lib/cmake/SDL2" -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
  -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF -DSDL2IMAGE_PNG=ON $formats

step "header-only libraries"
mkdir -p "$root/include"
cp -r /usr/include/nlohmann /usr/include/glm "$root/include/"

printf 'emscripten %s\nSDL2 %s\nSDL2_image %s\nBox2D %s\nzlib %s\n' "$emver" "$sdlver" "$imgver" "$b2ver" "$zver" >"$root/VERSIONS"
touch "$root/.complete"
cd "$here"
echo "$root"
