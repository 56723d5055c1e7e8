#!/usr/bin/env bash
# Sets everything up, builds, and runs all tests: the normal build, then the whole suite
# again under the address and undefined-behaviour sanitizers, then the Windows build
# (MinGW-w64, 64 and 32 bits) with the core's suite and the tests of the Windows window
# under Wine (on a virtual X display) and a comparison of every command's output with the
# Linux binary.
#   SKIP_SANITIZERS=1  no sanitizer build       SKIP_WINDOWS=1  no Windows build
#   SKIP_WIN32=1       no 32-bit Windows build
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

BUILD_DIR=build bash scripts/setup.sh
ctest --test-dir build --output-on-failure --parallel "$jobs"

if [ "${SKIP_SANITIZERS:-0}" != 1 ]; then
  BUILD_DIR=build-asan BUILD_TYPE=Debug CMAKE_EXTRA="-DNAHTSTEIN_SANITIZE=ON -DNAHTSTEIN_BENCH=OFF" \
    bash scripts/setup.sh
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure --parallel "$jobs"
fi

if [ "${SKIP_WINDOWS:-0}" != 1 ]; then
  arches=(x86_64)
  if [ "${SKIP_WIN32:-0}" != 1 ]; then arches+=(i686); fi
  for arch in "${arches[@]}"; do
    dir=build-win64
    if [ "$arch" = i686 ]; then dir=build-win32; fi
    BUILD_DIR=$dir CMAKE_EXTRA="-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-$arch.cmake" bash scripts/setup.sh
    status=0
    ctest --test-dir "$dir" --output-on-failure --parallel "$jobs" || status=$?
    if [ "$status" = 0 ]; then bash scripts/compare-windows.sh build "$dir" || status=$?; fi
    # The tests ran under Wine in the build folder's own prefix; end its server now.
    WINEPREFIX="$PWD/$dir/wine-prefix" wineserver -k 2>/dev/null || true
    if [ "$status" != 0 ]; then exit "$status"; fi
  done
fi
