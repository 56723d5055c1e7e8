#!/usr/bin/env bash
# Builds the libFuzzer target (clang, with the address and undefined-behaviour sanitizers)
# in build-fuzz and runs it for a while on a corpus seeded with the demo layouts.
#
#   scripts/fuzz.sh              20 seconds (as scripts/test.sh runs it)
#   scripts/fuzz.sh 1800         half an hour; the corpus in build-fuzz/corpus grows across runs
#
# A finding stops the run with the input saved as build-fuzz/crash-* (replay it with
# build-fuzz/fuzz/load_fuzz build-fuzz/crash-...).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
build_dir=${FUZZ_BUILD_DIR:-build-fuzz}
if ! command -v clang++ >/dev/null; then
  echo "fuzz.sh: clang++ nicht gefunden (scripts/setup.sh installiert clang)" >&2
  exit 2
fi
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DNAHTSTEIN_FUZZ=ON -DNAHTSTEIN_SANITIZE=ON -DNAHTSTEIN_GUI=OFF -DNAHTSTEIN_TESTS=OFF \
  -DNAHTSTEIN_BENCH=OFF -DNAHTSTEIN_EXAMPLES=OFF ${CMAKE_EXTRA:-} >/dev/null
cmake --build "$build_dir" --target load_fuzz --parallel "${JOBS:-$(nproc)}"
corpus="$build_dir/corpus"
mkdir -p "$corpus"
for seed in examples/*.anl; do
  [ -e "$corpus/$(basename "$seed")" ] || cp "$seed" "$corpus/"
done
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  "$build_dir/fuzz/load_fuzz" -max_total_time="$seconds" -print_final_stats=1 \
  -artifact_prefix="$build_dir/" "$corpus"
