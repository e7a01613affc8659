#!/usr/bin/env bash
# Installs what is missing, builds, makes the sample clip when it is not there yet and opens it in PellixPro.
# Without a display (no DISPLAY or WAYLAND_DISPLAY) PellixPro runs headless on Qt's offscreen platform.
# Arguments after the script replace the sample clip (for example: scripts/run.sh --q my.k7q).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PELLIX_BUILD_DIR:-$root/build}

bash "$root/scripts/install-deps.sh"

export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=true
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release ${PELLIX_CMAKE_ARGS:-}
# Only what the picture needs: PellixPro with the libraries and programs it loads, and the sample generator.
# scripts/test.sh builds everything.
cmake --build "$build" -j"$(nproc)" --target PellixPro k7q-samplegen

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    export QT_QPA_PLATFORM=offscreen
fi
# Qt wants a private runtime folder; make one when the session has none.
if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -d "$XDG_RUNTIME_DIR" ]; then
    XDG_RUNTIME_DIR=$(mktemp -d)
    chmod 0700 "$XDG_RUNTIME_DIR"
    export XDG_RUNTIME_DIR
fi

if [ ! -x "$build/bin/PellixPro" ]; then
    echo "PellixPro was not built" >&2
    exit 1
fi

if [ "$#" -gt 0 ]; then
    exec "$build/bin/PellixPro" "$@"
fi

if [ -x "$build/bin/k7q-samplegen" ]; then
    samples=${XDG_CACHE_HOME:-$HOME/.cache}/pellix/samples
    clip=$("$build/bin/k7q-samplegen" --out "$samples" --if-missing)
    exec "$build/bin/PellixPro" "$clip"
fi
echo "The sample generator is not built yet; starting PellixPro without a clip."
exec "$build/bin/PellixPro"
