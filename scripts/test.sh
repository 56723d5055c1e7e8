#!/usr/bin/env bash
# Sets everything up, builds with warnings as errors, and runs all tests: the normal build,
# clang-tidy on the sources changed since the main line, the fuzz target for 20 seconds,
# then the whole suite again under the address and undefined-behaviour sanitizers.
#
#   SKIP_SANITIZERS=1  leaves out the sanitizer run
#   SKIP_TIDY=1        leaves out clang-tidy; TIDY_BASE=rev checks the changes since rev
#                      (default: the merge base with main; the whole tree: scripts/tidy.sh)
#   SKIP_FUZZ=1        leaves out the fuzz run (longer runs: scripts/fuzz.sh SECONDS)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

BUILD_DIR=build CMAKE_EXTRA="-DNAHTSTEIN_WERROR=ON" bash scripts/setup.sh
ctest --test-dir build --output-on-failure --parallel "$jobs"

# clang-tidy over all of src/ takes several minutes on two cores, so the run here covers the
# changed sources only.
if [ "${SKIP_TIDY:-0}" != 1 ]; then
  base=${TIDY_BASE:-$(git merge-base HEAD main 2>/dev/null || true)}
  if [ -n "$base" ]; then
    BUILD_DIR=build bash scripts/tidy.sh --changed "$base"
  else
    echo "test.sh: no main branch to compare with; clang-tidy over everything: scripts/tidy.sh"
  fi
fi

if [ "${SKIP_FUZZ:-0}" != 1 ]; then
  bash scripts/fuzz.sh 20
fi

if [ "${SKIP_SANITIZERS:-0}" != 1 ]; then
  BUILD_DIR=build-asan BUILD_TYPE=Debug \
    CMAKE_EXTRA="-DNAHTSTEIN_SANITIZE=ON -DNAHTSTEIN_BENCH=OFF -DNAHTSTEIN_WERROR=ON" bash scripts/setup.sh
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure --parallel "$jobs"
fi
