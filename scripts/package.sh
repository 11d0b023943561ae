#!/usr/bin/env bash
# Installs what is missing, makes a release build in build/package and the Debian package
# (CPack's DEB generator; Depends from the binaries through dpkg-shlibdeps). The last line printed
# is the path of the .deb. Extra arguments go to CMake's configure step, for example
#   scripts/package.sh -DKARVEL_UPDATE_PUBLIC_KEY="$(tail -n 1 minisign.pub)"
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --package

BUILD=build/package
scripts/build-with-progress.sh "$BUILD" -DCMAKE_BUILD_TYPE=Release -DKARVEL_BUILD_TESTS=OFF \
  -DKARVEL_BUILD_BENCH=OFF -DKARVEL_PACKAGED=ON -DKARVEL_MAN_PAGES=ON \
  -DCMAKE_INSTALL_PREFIX=/usr "$@"

echo "Making the Debian package ..."
rm -f "$BUILD"/karvel_*.deb
if ! (cd "$BUILD" && cpack -G DEB) >"$BUILD/package.log" 2>&1; then
  echo "cpack failed; the last lines of $BUILD/package.log:" >&2
  tail -n 40 "$BUILD/package.log" >&2
  exit 1
fi
deb=$(ls "$BUILD"/karvel_*.deb)
echo "Install it with: apt install ./$deb (Debian 12 with bookworm-backports enabled)"
realpath "$deb"
