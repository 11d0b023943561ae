#!/usr/bin/env bash
# Configures and builds one build tree, showing how far the build has come instead of the
# compiler's lines: one self-rewriting line on a terminal, a line per tenth otherwise. The full
# output goes to BUILD_DIR/build.log and is shown only when something fails.
#   scripts/build-with-progress.sh BUILD_DIR [CMAKE_CONFIGURE_ARGS...] [-- BUILD_ARGS...]
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=$1
shift
configure=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do configure+=("$1"); shift; done
[ "${1:-}" = "--" ] && shift
mkdir -p "$BUILD"
LOG="$BUILD/build.log"

fail() {
  [ -t 1 ] && printf '\n'
  echo "$1 failed; the last lines of $LOG:" >&2
  tail -n 60 "$LOG" >&2
  exit 1
}

echo "Configuring $BUILD ..."
cmake -S . -B "$BUILD" -G Ninja "${configure[@]}" >"$LOG" 2>&1 || fail "Configuring"

next=10
set +e
cmake --build "$BUILD" "$@" 2>&1 | tee -a "$LOG" | while IFS= read -r line; do
  [[ $line =~ ^\[([0-9]+)/([0-9]+)\] ]] || continue
  done_steps=${BASH_REMATCH[1]}
  total=${BASH_REMATCH[2]}
  percent=$((done_steps * 100 / total))
  if [ -t 1 ]; then
    printf '\rBuilding: %3d%% (%d of %d steps)' "$percent" "$done_steps" "$total"
  elif [ "$percent" -ge "$next" ]; then
    echo "Building: $percent% ($done_steps of $total steps)"
    next=$(((percent / 10 + 1) * 10))
  fi
done
status=${PIPESTATUS[0]}
set -e
[ "$status" -eq 0 ] || fail "Building"
[ -t 1 ] && printf '\rBuilding: done.%30s\n' ''
echo "Built $BUILD."
