#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# the whole test suite through CTest (window tests on Qt's offscreen platform).
#
#   scripts/test.sh [--tsan] [CTEST ARGS...]
#
# --tsan builds a ThreadSanitizer tree of the tests labelled `threads` where they are declared
# (karvel_add_test ... THREADS) and runs those; the other arguments go to ctest either way.
set -euo pipefail
cd "$(dirname "$0")/.."

tsan=0
args=()
for arg in "$@"; do
  if [ "$arg" = "--tsan" ]; then tsan=1; else args+=("$arg"); fi
done

scripts/setup.sh

if [ $tsan -eq 1 ]; then
  BUILD=build/tsan
  FLAGS=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS=-O1 -g" -DKARVEL_TSAN=ON)
  LABEL=threads
else
  BUILD=build/test
  FLAGS=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS=-O1 -g" -DKARVEL_SANITIZE=ON)
  LABEL=''
fi
FLAGS+=(-DKARVEL_BUILD_TESTS=ON -DKARVEL_BUILD_BENCH=OFF)

targets=()
if [ -n "$LABEL" ]; then
  # Only the tests that run, and what they need.
  mkdir -p "$BUILD"
  cmake -S . -B "$BUILD" -G Ninja "${FLAGS[@]}" >"$BUILD/configure.log" 2>&1 ||
    { cat "$BUILD/configure.log" >&2; exit 1; }
  read -r -a tests <<<"$(ctest --test-dir "$BUILD" -N -L "$LABEL" |
    sed -n 's/^ *Test *#[0-9]*: //p' | tr '\n' ' ')"
  # A labelled test is its own program.
  targets=(-- --target karvel-cli "${tests[@]}")
fi
scripts/build-with-progress.sh "$BUILD" "${FLAGS[@]}" "${targets[@]}"

export QT_QPA_PLATFORM=offscreen
if [ -n "$LABEL" ]; then
  exec ctest --test-dir "$BUILD" --output-on-failure -j "$(nproc)" -L "$LABEL" "${args[@]}"
fi
exec ctest --test-dir "$BUILD" --output-on-failure -j "$(nproc)" "${args[@]}"
