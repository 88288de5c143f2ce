#!/bin/sh
# Installs what the browser build and its test need on Debian 12, when any is missing: emscripten,
# Debian's source packages of the libraries it builds (a deb-src entry is added), Chromium and
# Node with npm for the browser test, and WebKitGTK's WebDriver with an X server to run it on for
# the test's WebKit part. As root it installs; otherwise it prints what to run.
set -eu
PACKAGES="emscripten dpkg-dev chromium nodejs npm python3 webkit2gtk-driver xvfb"
missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    # Node may come from another vendor's package that also provides npm.
    if [ "$p" = npm ] && command -v npm >/dev/null 2>&1; then continue; fi
    missing="$missing $p"
  fi
done
need_src=0
apt-cache showsrc --only-source libsdl2 2>/dev/null | grep -q '^Version:' || need_src=1
if [ -z "$missing" ] && [ "$need_src" = 0 ]; then exit 0; fi
if [ "$(id -u)" != "0" ]; then
  echo "the browser build needs Debian packages and source packages. Run:"
  [ "$need_src" = 1 ] && echo "  add a deb-src line for bookworm and bookworm-updates (main) and run: sudo apt-get update"
  [ -n "$missing" ] && echo "  sudo apt-get install -y$missing"
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
if [ "$need_src" = 1 ]; then
  # The same mirror and key as the binary packages, for the source packages.
  uri="$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)"
  [ -n "$uri" ] || uri="$(awk '$1 == "deb" && $0 ~ /bookworm/ {for (i = 2; i <= NF; i++) if ($i ~ /^http/) {print $i; exit}}' /etc/apt/sources.list 2>/dev/null || true)"
  [ -n "$uri" ] || uri="http://deb.debian.org/debian"
  cat >/etc/apt/sources.list.d/quillbarrow-src.sources <<EOF
Types: deb-src
URIs: $uri
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  echo "added Debian's source packages (/etc/apt/sources.list.d/quillbarrow-src.sources)"
fi
apt-get update -q
if [ -n "$missing" ]; then
  echo "installing:$missing"
  # shellcheck disable=SC2086
  apt-get install -y -q --no-install-recommends $missing
fi
