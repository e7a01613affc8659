#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test. Non-zero on any failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PELLIX_BUILD_DIR:-$root/build}

bash "$root/scripts/install-deps.sh"

# The compiler cache hits for a clone in any folder (BASEDIR, NOHASHDIR) and for units built with a
# precompiled header, which it can only check through these sloppiness settings.
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=true
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
command -v ccache >/dev/null && ccache --max-size=8G >/dev/null 2>&1 || true

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release ${PELLIX_CMAKE_ARGS:-}
cmake --build "$build" -j"$(nproc)"

# A private runtime folder for Qt, an offscreen platform and silent audio.
runtime=$(mktemp -d)
chmod 0700 "$runtime"
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
# PoCL keys its kernel cache by the kernel text, so one in the user's cache folder serves every clone.
export K7QSDKPATH=$build/bin POCL_CACHE_DIR=${XDG_CACHE_HOME:-$HOME/.cache}/pellix/pocl

cd "$build"
ctest --output-on-failure -j"$(nproc)"
