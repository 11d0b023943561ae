#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# the whole test suite through CTest (window tests on Qt's offscreen platform).
#
#   scripts/test.sh [--tsan] [CTEST ARGS...]
#
# --tsan builds a ThreadSanitizer tree of the threaded tests only (sync, window, idle lock, trust,
# navigation, the maintenance page's long work) and runs those; the other arguments go to ctest
# either way.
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
  PATTERN='^test_(sync_|window_|idle_|navigation|trust|maintenance_pages)'
  # The X11 run checks the primary selection, not threads, and Xvfb's libraries are not built
  # for ThreadSanitizer.
  EXCLUDE='_x11$'
else
  BUILD=build/test
  FLAGS=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS=-O1 -g" -DKARVEL_SANITIZE=ON)
  PATTERN=''
  EXCLUDE=''
fi
FLAGS+=(-DKARVEL_BUILD_TESTS=ON -DKARVEL_BUILD_BENCH=OFF)

targets=()
if [ -n "$PATTERN" ]; then
  # Only the tests that run, and what they need.
  mkdir -p "$BUILD"
  cmake -S . -B "$BUILD" -G Ninja "${FLAGS[@]}" >"$BUILD/configure.log" 2>&1 ||
    { cat "$BUILD/configure.log" >&2; exit 1; }
  read -r -a tests <<<"$(ctest --test-dir "$BUILD" -N -R "$PATTERN" -E "$EXCLUDE" |
    sed -n 's/^ *Test *#[0-9]*: //p' | tr '\n' ' ')"
  # A test may run another test's program (the X11 run of the trust test): build programs only.
  buildable=$(ninja -C "$BUILD" -t targets all | sed -n 's/^\([^/:]*\): phony$/\1/p')
  targets=(-- --target karvel-cli)
  for t in "${tests[@]}"; do
    if grep -qx "$t" <<<"$buildable"; then targets+=("$t"); fi
  done
fi
scripts/build-with-progress.sh "$BUILD" "${FLAGS[@]}" "${targets[@]}"

export QT_QPA_PLATFORM=offscreen
if [ -n "$PATTERN" ]; then
  exec ctest --test-dir "$BUILD" --output-on-failure -j "$(nproc)" -R "$PATTERN" -E "$EXCLUDE" \
    "${args[@]}"
fi
exec ctest --test-dir "$BUILD" --output-on-failure -j "$(nproc)" "${args[@]}"
