#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# the whole test suite through CTest (window tests on Qt's offscreen platform).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

BUILD=build/test
scripts/build-with-progress.sh "$BUILD" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS="-O1 -g" \
  -DKARVEL_SANITIZE=ON -DKARVEL_BUILD_TESTS=ON -DKARVEL_BUILD_BENCH=OFF

export QT_QPA_PLATFORM=offscreen
exec ctest --test-dir "$BUILD" --output-on-failure -j "$(nproc)" "$@"
