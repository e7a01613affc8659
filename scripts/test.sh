#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test. Non-zero on any failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PELLIX_BUILD_DIR:-$root/build}

bash "$root/scripts/install-deps.sh"

export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=true
command -v ccache >/dev/null && ccache --max-size=8G >/dev/null 2>&1 || true

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release ${PELLIX_CMAKE_ARGS:-}
cmake --build "$build" -j"$(nproc)"

# A private runtime folder for Qt, an offscreen platform and silent audio.
runtime=$(mktemp -d)
chmod 0700 "$runtime"
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
export K7QSDKPATH=$build/bin POCL_CACHE_DIR=$build/pocl-cache

cd "$build"
ctest --output-on-failure -j"$(nproc)"
