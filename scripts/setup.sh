#!/usr/bin/env bash
# Installs whatever the build, the tests and the program need and is not yet on this machine.
# Quiet when nothing is missing, and the package manager's own output shows only when it fails.
# On systems other than Debian it prints what to install.
#   scripts/setup.sh            what the build, the tests and the program need
#   scripts/setup.sh --package  the same, and what making the Debian package needs
#   scripts/setup.sh --fuzz     the same, and clang 14 with libFuzzer for scripts/fuzz.sh
set -euo pipefail

FUZZ=0
PACKAGE=0
for arg in "$@"; do
  case "$arg" in
    --fuzz) FUZZ=1 ;;
    --package) PACKAGE=1 ;;
    *) echo "usage: $0 [--package] [--fuzz]" >&2; exit 2 ;;
  esac
done

PACKAGES=(
  build-essential cmake ninja-build pkg-config clang-format
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libsodium-dev libssl-dev libbenchmark-dev liboath-dev libzxcvbn-dev
  qt6-svg-dev qt6-translations-l10n qt6-l10n-tools qt6-tools-dev
  xvfb xauth fonts-roboto minisign strace dbus-daemon time
)
if [ $PACKAGE -eq 1 ]; then
  # devscripts for hardening-check and lintian: the package check runs both on the .deb.
  PACKAGES+=(dpkg-dev file help2man gzip devscripts lintian)
fi
BACKPORTS_PACKAGES=(libsqlcipher-dev sqlcipher)
if [ $FUZZ -eq 1 ]; then
  # libclang-rt-14-dev holds the sanitizer and libFuzzer run-times; clang only recommends it.
  PACKAGES+=(clang-14 libclang-rt-14-dev libfuzzer-14-dev)
fi

if [ ! -r /etc/os-release ] || ! grep -q '^ID=debian' /etc/os-release; then
  echo "Karvel's set-up script knows Debian only. Please install: a C++20 compiler, CMake >= 3.25," \
       "Ninja, Qt 6 (Core, Gui, Widgets, Network, DBus, Test), SQLCipher 4 (library, headers and the sqlcipher shell)," \
       "Qt 6 Linguist tools (lupdate, lrelease), libsodium, liboath, libzxcvbn, Google Benchmark, Xvfb with xauth, the Roboto font, minisign and dbus-daemon;" \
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
LOG=$(mktemp)
trap 'rm -f "$LOG"' EXIT
# apt and dpkg talk a lot on both streams; keep it for the case that something goes wrong.
quietly() {
  if ! "$@" >>"$LOG" 2>&1; then
    echo "Failed: $*" >&2
    tail -n 40 "$LOG" >&2
    exit 1
  fi
}

to_install=("${missing[@]}")
[ $need_backports -eq 1 ] && to_install+=("${BACKPORTS_PACKAGES[@]}")
echo "Installing missing packages: ${to_install[*]}"
echo "  reading the package lists ..."
quietly $SUDO apt-get update -q
if [ ${#missing[@]} -gt 0 ]; then
  echo "  installing ${#missing[@]} packages ..."
  quietly $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
if [ $need_backports -eq 1 ]; then
  echo "  installing SQLCipher 4 ..."
  if [ "$codename" = "bookworm" ]; then
    quietly $SUDO apt-get install -y -q --no-install-recommends -t bookworm-backports "${BACKPORTS_PACKAGES[@]}"
  else
    quietly $SUDO apt-get install -y -q --no-install-recommends "${BACKPORTS_PACKAGES[@]}"
  fi
fi
echo "  done."
