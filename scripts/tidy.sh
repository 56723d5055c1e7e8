#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy at the root; every warning is an error) over the sources of
# src/, with the compile commands of a configured build folder.
#
#   scripts/tidy.sh                 every source file of src/
#   scripts/tidy.sh --changed BASE  only the files of src/ changed since git revision BASE
#                                   (a changed header takes the sources that include it along)
#   BUILD_DIR=build-x scripts/tidy.sh   another build folder (default: build)
#
# Needs clang-tidy (scripts/setup.sh installs it) and a configured build folder
# (scripts/setup.sh or cmake -S . -B build -G Ninja; the Qt sources need their generated
# files, so build once before).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
jobs=${JOBS:-$(nproc)}
tidy=$(command -v run-clang-tidy-14 || command -v run-clang-tidy || true)
if [ -z "$tidy" ]; then
  echo "tidy.sh: run-clang-tidy nicht gefunden (scripts/setup.sh installiert clang-tidy)" >&2
  exit 2
fi
if [ ! -f "$build_dir/compile_commands.json" ]; then
  echo "tidy.sh: $build_dir/compile_commands.json fehlt; zuerst konfigurieren und bauen (scripts/setup.sh)" >&2
  exit 2
fi

files=()
if [ "${1:-}" = "--changed" ]; then
  base=${2:?"tidy.sh --changed BASE: Git-Revision fehlt"}
  mapfile -t changed < <(git diff --name-only "$base" -- 'src/*.cpp' 'src/*.h')
  for f in "${changed[@]}"; do
    [ -f "$f" ] || continue
    case "$f" in
      *.cpp) files+=("$f") ;;
      # A header is checked through the sources of its layer that include it.
      *.h) while IFS= read -r user; do files+=("$user"); done < <(grep -rlF "\"${f#src/}\"" src --include='*.cpp' || true) ;;
    esac
  done
  if [ ${#files[@]} -eq 0 ]; then
    echo "tidy.sh: keine geänderten Quellen seit $base"
    exit 0
  fi
  mapfile -t files < <(printf '%s\n' "${files[@]}" | sort -u)
fi

if [ ${#files[@]} -eq 0 ]; then
  regex="$PWD/src/.*\\.cpp\$"
else
  regex="^$PWD/($(printf '%s|' "${files[@]}" | sed 's/|$//; s/\./\\./g'))\$"
fi
"$tidy" -p "$build_dir" -j "$jobs" -quiet "$regex"
