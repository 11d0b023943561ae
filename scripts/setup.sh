#!/usr/bin/env bash
# Installs whatever the build, the tests and the program need and is not yet on this machine.
# Quiet when nothing is missing. On systems other than Debian it prints what to install.
#   scripts/setup.sh           what the build, the tests and the program need
#   scripts/setup.sh --fuzz    the same, and clang 14 with libFuzzer for scripts/fuzz.sh
set -euo pipefail

FUZZ=0
for arg in "$@"; do
  case "$arg" in
    --fuzz) FUZZ=1 ;;
    *) echo "usage: $0 [--fuzz]" >&2; exit 2 ;;
  esac
done

PACKAGES=(
  build-essential cmake ninja-build pkg-config clang-format
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libsodium-dev libbenchmark-dev
  qt6-svg-dev
  xvfb xauth fonts-roboto minisign
)
BACKPORTS_PACKAGES=(libsqlcipher-dev sqlcipher)
if [ $FUZZ -eq 1 ]; then
  # libclang-rt-14-dev holds the sanitizer and libFuzzer run-times; clang only recommends it.
  PACKAGES+=(clang-14 libclang-rt-14-dev libfuzzer-14-dev)
fi

if [ ! -r /etc/os-release ] || ! grep -q '^ID=debian' /etc/os-release; then
  echo "Karvel's set-up script knows Debian only. Please install: a C++20 compiler, CMake >= 3.25," \
       "Ninja, Qt 6 (Core, Gui, Widgets, Network, Test), SQLCipher 4 (library, headers and the sqlcipher shell)," \
       "libsodium, Google Benchmark, Xvfb with xauth, the Roboto font and minisign;" \
       "for fuzzing also clang 14 with libFuzzer." >&2
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

# SQLCipher 4 lives in bookworm-backports; bookworm itself only has 3.4, which lacks VACUUM INTO.
need_backports=0
for p in "${BACKPORTS_PACKAGES[@]}"; do
  ver=$(dpkg-query -W -f='${Version}' "$p" 2>/dev/null || true)
  case "$ver" in 4.*) ;; *) need_backports=1 ;; esac
done

if [ ${#missing[@]} -eq 0 ] && [ $need_backports -eq 0 ]; then
  exit 0
fi

codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
if [ $need_backports -eq 1 ] && [ "$codename" = "bookworm" ]; then
  if ! grep -rqs 'bookworm-backports' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    echo "deb http://deb.debian.org/debian bookworm-backports main" |
      $SUDO tee /etc/apt/sources.list.d/bookworm-backports.list >/dev/null
  fi
fi

export DEBIAN_FRONTEND=noninteractive
echo "Installing missing packages: ${missing[*]} ${BACKPORTS_PACKAGES[*]}"
$SUDO apt-get update -qq >/dev/null
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
if [ $need_backports -eq 1 ]; then
  if [ "$codename" = "bookworm" ]; then
    $SUDO apt-get install -y -qq --no-install-recommends -t bookworm-backports "${BACKPORTS_PACKAGES[@]}" >/dev/null
  else
    $SUDO apt-get install -y -qq --no-install-recommends "${BACKPORTS_PACKAGES[@]}" >/dev/null
  fi
fi
