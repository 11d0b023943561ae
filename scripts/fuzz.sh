#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz (clang 14, AddressSanitizer, UndefinedBehaviorSanitizer)
# in build/fuzz and runs each for SECONDS (default 60), starting from its seed corpus in
# tests/fuzz/corpus/<target> and keeping what it learns in build/fuzz/corpus/<target>.
# A crash, hang, leak, sanitizer report or broken property stops that target and leaves its
# reproducer in build/fuzz/findings/<target>/ (run the target with the file to replay it).
# The last line is "fuzz: N targets, E executions, C crashes"; the exit status is 1 when C > 0.
#
#   scripts/fuzz.sh [SECONDS]
#   FUZZ_TARGETS="csv_reader minisign" scripts/fuzz.sh 600     only these targets
set -euo pipefail
cd "$(dirname "$0")/.."

SECONDS_PER_TARGET=${1:-60}
if ! [[ "$SECONDS_PER_TARGET" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: $0 [SECONDS]" >&2
  exit 2
fi

scripts/setup.sh --fuzz

BUILD=build/fuzz
CXX_COMPILER=$(command -v clang++-14 || command -v clang++)
LAUNCHER=()
if command -v ccache >/dev/null; then LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
mkdir -p "$BUILD"
# A tree configured otherwise (another compiler, or the normal build) starts over: CMake would
# drop the fuzz option while it switches compilers.
if [ -f "$BUILD/CMakeCache.txt" ] &&
   ! { grep -qx 'KARVEL_BUILD_FUZZ:BOOL=ON' "$BUILD/CMakeCache.txt" &&
       grep -qx "CMAKE_CXX_COMPILER:[A-Z]*=$CXX_COMPILER" "$BUILD/CMakeCache.txt"; }; then
  rm -rf "$BUILD/CMakeCache.txt" "$BUILD/CMakeFiles"
fi
if ! { cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS="-O1 -g" \
         -DCMAKE_CXX_COMPILER="$CXX_COMPILER" -DKARVEL_BUILD_FUZZ=ON "${LAUNCHER[@]}" &&
       cmake --build "$BUILD"; } >"$BUILD/build.log" 2>&1; then
  cat "$BUILD/build.log" >&2
  echo "fuzz: the targets did not build" >&2
  exit 1
fi

if [ -n "${FUZZ_TARGETS:-}" ]; then
  read -r -a targets <<<"$FUZZ_TARGETS"
else
  targets=()
  for source in tests/fuzz/fuzz_*.cpp; do
    name=${source##*/fuzz_}
    targets+=("${name%.cpp}")
  done
fi

export LSAN_OPTIONS="suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

total_executions=0
crashes=0
for target in "${targets[@]}"; do
  binary="$BUILD/tests/fuzz/fuzz_$target"
  seeds="tests/fuzz/corpus/$target"
  corpus="$BUILD/corpus/$target"
  findings="$BUILD/findings/$target"
  log="$BUILD/logs/$target.log"
  if [ ! -x "$binary" ]; then
    echo "fuzz: no target named $target" >&2
    exit 2
  fi
  mkdir -p "$corpus" "$findings" "$(dirname "$log")"
  # -timeout: one input that runs this long counts as a hang.
  set +e
  "$binary" -max_total_time="$SECONDS_PER_TARGET" -timeout=60 -rss_limit_mb=3072 \
    -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "$seeds" >"$log" 2>&1
  status=$?
  set -e
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  executions=${executions:-0}
  total_executions=$((total_executions + executions))
  if [ $status -ne 0 ]; then
    crashes=$((crashes + 1))
    echo "fuzz: $target FAILED after $executions executions (exit status $status); log $log" >&2
    grep -E -A 40 '^==[0-9]+==ERROR|property broken|runtime error|^SUMMARY' "$log" | head -n 60 >&2 || true
    echo "fuzz: $target reproducer in $findings/:" $(ls -t "$findings" | head -n 3) >&2
  else
    echo "fuzz: $target: $executions executions in ${SECONDS_PER_TARGET} s"
  fi
done

echo "fuzz: ${#targets[@]} targets, $total_executions executions, $crashes crashes"
[ $crashes -eq 0 ]
