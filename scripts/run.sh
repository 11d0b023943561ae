#!/usr/bin/env bash
# Installs what is missing, builds a release build and starts Karvel.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

BUILD=build/release
scripts/build-with-progress.sh "$BUILD" -DCMAKE_BUILD_TYPE=Release -DKARVEL_BUILD_TESTS=OFF

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting Karvel on a virtual display (Xvfb)."
  exec xvfb-run -a "$BUILD/src/app/karvel" "$@"
fi
exec "$BUILD/src/app/karvel" "$@"
