#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, with the address and undefined-behaviour sanitizers)
# in build-fuzz and runs each for a while on a corpus seeded with our own files:
#   load_fuzz       any bytes as a layout: load, save, load again
#   roundtrip_fuzz  a layout, one operation (move, delete by box, join with itself), save, load
#   rol_fuzz        any bytes as a rolling-stock file
#
#   scripts/fuzz.sh              10 seconds each (as scripts/test.sh runs it)
#   scripts/fuzz.sh 1800         half an hour each; the corpora in build-fuzz/corpus-* grow
#   scripts/fuzz.sh 600 rol_fuzz one target only
#
# A finding stops the run with the input saved as build-fuzz/crash-* (replay it with
# build-fuzz/fuzz/TARGET build-fuzz/crash-...).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then targets=(load_fuzz roundtrip_fuzz rol_fuzz); fi
build_dir=${FUZZ_BUILD_DIR:-build-fuzz}
if ! command -v clang++ >/dev/null; then
  echo "fuzz.sh: clang++ nicht gefunden (scripts/setup.sh installiert clang)" >&2
  exit 2
fi
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DNAHTSTEIN_FUZZ=ON -DNAHTSTEIN_SANITIZE=ON -DNAHTSTEIN_GUI=OFF -DNAHTSTEIN_TESTS=OFF \
  -DNAHTSTEIN_BENCH=OFF -DNAHTSTEIN_EXAMPLES=OFF ${CMAKE_EXTRA:-} >/dev/null
cmake --build "$build_dir" --target "${targets[@]}" --parallel "${JOBS:-$(nproc)}"

for target in "${targets[@]}"; do
  corpus="$build_dir/corpus-$target"
  mkdir -p "$corpus"
  case "$target" in
    load_fuzz) seeds=(examples/*.anl) ;;
    rol_fuzz) seeds=(examples/ubek/Rollmaterial/*/*.rol) ;;
    roundtrip_fuzz)
      # The first bytes choose the operation and its numbers; the demo layout follows.
      for op in 0 1 2 3; do
        [ -e "$corpus/demo-$op" ] || { printf "\\$op\\5\\0\\3\\0\\1\\0\\7\\1"; cat examples/demo.anl; } > "$corpus/demo-$op"
      done
      seeds=() ;;
  esac
  for seed in "${seeds[@]}"; do
    [ -e "$corpus/$(basename "$seed")" ] || cp "$seed" "$corpus/"
  done
  echo "fuzz.sh: $target for $seconds s"
  log="$build_dir/$target.log"
  if ! ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$build_dir/fuzz/$target" -max_total_time="$seconds" -max_len=65536 -print_final_stats=1 \
    -artifact_prefix="$build_dir/" "$corpus" > "$log" 2>&1; then
    cat "$log"
    exit 1
  fi
  grep -E '^(Done|stat::number_of_executed_units|stat::new_units_added)' "$log" || true
done
