#!/usr/bin/env bash
# Installs what building and testing need (Debian packages) and configures a build folder.
# Safe to run again: it installs only what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

# libreoffice-calc-nogui: a spreadsheet saves the Immobilien list back in a test (about
# 85 MB to fetch, under half a minute to install).
packages=(build-essential cmake ninja-build pkg-config libfmt-dev libcli11-dev
          libgtest-dev libgmock-dev libbenchmark-dev qt6-base-dev qt6-svg-dev
          libgl-dev fonts-dejavu-core locales xvfb xauth
          clang libclang-rt-14-dev clang-format clang-tidy
          qt6-translations-l10n librsvg2-bin icoutils netpbm python3-markdown
          libreoffice-calc-nogui)
# The packages and their tests (scripts/package.sh): Debian's packaging tools and checkers,
# NSIS for the Windows installer. SKIP_PACKAGING=1 leaves them out.
if [ "${SKIP_PACKAGING:-0}" != 1 ]; then
  packages+=(dpkg-dev lintian desktop-file-utils appstream man-db)
  if [ "${SKIP_WINDOWS:-0}" != 1 ]; then packages+=(nsis); fi
fi
# The Windows build: MinGW-w64 (posix threads), GoogleTest's sources, and Wine to run the
# tests; wine32 (an i386 package) runs the 32-bit exe. SKIP_WINDOWS=1 leaves them out.
if [ "${SKIP_WINDOWS:-0}" != 1 ]; then
  packages+=(g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix googletest wine wine64)
  if [ "${SKIP_WIN32:-0}" != 1 ]; then
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
      sudo_cmd=""
      [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
      $sudo_cmd dpkg --add-architecture i386
    fi
    packages+=(wine32:i386)
  fi
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The tests prove that numbers are read and written the same under a comma-decimal locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $sudo_cmd tee -a /etc/locale.gen >/dev/null
  $sudo_cmd locale-gen
fi

build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} ${CMAKE_EXTRA:-}
cmake --build "$build_dir" --parallel "$(nproc)"
