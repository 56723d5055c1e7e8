#!/usr/bin/env bash
# Builds everything that is handed out, into dist/:
#   nahtstein_<version>_amd64.deb             the command and the Qt window for Debian
#   nahtstein-<version>-win64-setup.exe       the Windows installer (64 bits), and -win32-
#   nahtstein-<version>-win64.zip             the same folder as a zip, and -win32
# The Debian package is built in build-deb with Debian's build flags (dpkg-buildflags); the
# Windows packages come from build-win64 and build-win32, which are configured when missing.
# SKIP_DEB=1, SKIP_WINDOWS=1 and SKIP_WIN32=1 leave parts out. Run scripts/setup.sh first.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
mkdir -p dist
made=()

if [ "${SKIP_DEB:-0}" != 1 ]; then
  if [ ! -f build-deb/CMakeCache.txt ]; then
    export DEB_BUILD_MAINT_OPTIONS=hardening=+all
    CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
      LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
      cmake -S . -B build-deb -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
      -DNAHTSTEIN_TESTS=OFF -DNAHTSTEIN_BENCH=OFF -DNAHTSTEIN_EXAMPLES=OFF >/dev/null
  fi
  cmake --build build-deb --parallel "$jobs"
  rm -f build-deb/nahtstein_*.deb
  (cd build-deb && cpack -G DEB >/dev/null)
  made+=(build-deb/nahtstein_*.deb)
fi

if [ "${SKIP_WINDOWS:-0}" != 1 ]; then
  arches=(x86_64)
  if [ "${SKIP_WIN32:-0}" != 1 ]; then arches+=(i686); fi
  for arch in "${arches[@]}"; do
    dir=build-win64
    if [ "$arch" = i686 ]; then dir=build-win32; fi
    if [ ! -f "$dir/CMakeCache.txt" ]; then
      cmake -S . -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="cmake/mingw-w64-$arch.cmake" >/dev/null
    fi
    cmake --build "$dir" --parallel "$jobs" --target nahtstein nahtstein-gui handbook installer nahtstein_install_probe
    rm -f "$dir"/nahtstein-*.zip
    (cd "$dir" && cpack -G ZIP >/dev/null)
    made+=("$dir"/nahtstein-*-setup.exe "$dir"/nahtstein-*.zip)
  done
fi

for file in "${made[@]}"; do
  cp "$file" dist/
  echo "dist/$(basename "$file")"
done
