#!/usr/bin/env bash
# Sets everything up, builds, and runs all tests: the normal build, then the whole suite
# again under the address and undefined-behaviour sanitizers.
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
