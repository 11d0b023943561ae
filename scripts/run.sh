#!/usr/bin/env bash
# Installs what is missing, builds a release build and starts Karvel.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

BUILD=build/release
mkdir -p "$BUILD"
if ! { cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKARVEL_BUILD_TESTS=OFF &&
       cmake --build "$BUILD"; } >"$BUILD/build.log" 2>&1; then
  cat "$BUILD/build.log" >&2
  exit 1
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting Karvel on a virtual display (Xvfb)."
  exec xvfb-run -a "$BUILD/src/app/karvel" "$@"
fi
exec "$BUILD/src/app/karvel" "$@"
