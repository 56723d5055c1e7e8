#!/usr/bin/env bash
# Sets everything up, builds with warnings as errors, and runs all tests: the format of every
# source, the normal build's suite, clang-tidy, the fuzz targets for a short while, the whole
# suite again under the address and undefined-behaviour sanitizers, then the Windows build
# (MinGW-w64, 64 and 32 bits) with the suites of the toolkit-free layers and the tests of the
# Windows window under Wine (on a virtual X display) and a comparison of every command's
# output with the Linux binary, and at the end the packages with their tests.
#
#   SKIP_FORMAT=1      leaves out the format check (scripts/format.sh --check)
#   TIDY=all           clang-tidy over every source of src/ (scripts/tidy.sh)
#   TIDY=changed       only over the sources changed since the main line (TIDY_BASE=rev: since
#                      rev); the default on machines with fewer than 8 cores, where the whole
#                      tree takes too long (about 12 minutes on 2 cores)
#   SKIP_TIDY=1        leaves out clang-tidy (also TIDY=off)
#   SKIP_FUZZ=1        leaves out the fuzz run (longer runs: scripts/fuzz.sh SECONDS)
#   SKIP_SANITIZERS=1  leaves out the sanitizer run
#   SKIP_WINDOWS=1     leaves out the Windows build; SKIP_WIN32=1 only its 32-bit half;
#                      KEEP_WINE_PREFIXES=1 keeps the Wine prefixes of the build folders
#   SKIP_PACKAGING=1   leaves out the packages (scripts/package.sh) and their tests
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
tidy=${TIDY:-}
if [ "${SKIP_TIDY:-0}" = 1 ]; then tidy=off; fi
if [ -z "$tidy" ]; then
  if [ "$jobs" -ge 8 ]; then tidy=all; else tidy=changed; fi
fi
case "$tidy" in
  all | changed | off) ;;
  *) echo "test.sh: TIDY=$tidy: erwartet all, changed oder off" >&2; exit 2 ;;
esac

BUILD_DIR=build CMAKE_EXTRA="-DNAHTSTEIN_WERROR=ON" bash scripts/setup.sh
if [ "${SKIP_FORMAT:-0}" != 1 ]; then
  bash scripts/format.sh --check
fi
ctest --test-dir build --output-on-failure --parallel "$jobs"
# The speed table on small layouts: every command it times must succeed (times not checked).
BUILD_DIR=build bash scripts/bench.sh --klein
# A short run of the crash test of saving (kill -9 during every writing command, the undo
# checked after each kill; the long run is in docs/DEVELOPMENT.md).
BUILD_DIR=build bash scripts/crash-test.sh 20

case "$tidy" in
  all) BUILD_DIR=build bash scripts/tidy.sh ;;
  changed)
    base=${TIDY_BASE:-$(git merge-base HEAD main 2>/dev/null || true)}
    if [ -n "$base" ]; then
      BUILD_DIR=build bash scripts/tidy.sh --changed "$base"
    else
      echo "test.sh: kein Zweig main zum Vergleichen; clang-tidy über alles: TIDY=all"
    fi
    ;;
esac

if [ "${SKIP_FUZZ:-0}" != 1 ]; then
  bash scripts/fuzz.sh 10
fi

if [ "${SKIP_SANITIZERS:-0}" != 1 ]; then
  BUILD_DIR=build-asan BUILD_TYPE=Debug \
    CMAKE_EXTRA="-DNAHTSTEIN_SANITIZE=ON -DNAHTSTEIN_BENCH=OFF -DNAHTSTEIN_WERROR=ON" bash scripts/setup.sh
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
    # A test that fails is run once more on its own and fails the run when it fails again: under
    # load Wine now and then fails to start a test program at all (failed in 0.02 s with no
    # output), which the second run tells apart from a real failure; the log names every test
    # that needed it.
    if ! ctest --test-dir "$dir" --output-on-failure --parallel "$jobs"; then
      echo "test.sh: fehlgeschlagene Tests unter Wine werden einmal allein wiederholt:" >&2
      ctest --test-dir "$dir" --rerun-failed --output-on-failure || status=$?
    fi
    if [ "$status" = 0 ]; then bash scripts/compare-windows.sh build "$dir" || status=$?; fi
    # The tests ran under Wine in the build folder's own prefix; end its server now.
    WINEPREFIX="$PWD/$dir/wine-prefix" wineserver -k 2>/dev/null || true
    # The two prefixes take about 1.3 GB each; the next run makes them again in seconds.
    if [ "${KEEP_WINE_PREFIXES:-0}" != 1 ]; then rm -rf "$dir/wine-prefix" "$dir/wine-prefix-gui"; fi
    if [ "$status" != 0 ]; then exit "$status"; fi
  done
fi

# The packages: the Debian package through lintian and into a scratch root, each Windows
# installer installed, upgraded, used and removed under Wine in a fresh prefix.
if [ "${SKIP_PACKAGING:-0}" != 1 ]; then
  bash scripts/package.sh
  if [ "${SKIP_DEB:-0}" != 1 ]; then bash tests/packaging/debian_package_test.sh build-deb/nahtstein_*.deb; fi
  if [ "${SKIP_WINDOWS:-0}" != 1 ]; then
    bash tests/packaging/windows_install_test.sh build-win64
    if [ "${SKIP_WIN32:-0}" != 1 ]; then bash tests/packaging/windows_install_test.sh build-win32; fi
  fi
fi
