#!/usr/bin/env bash
# Installs what is missing, builds, makes the sample clip when it is not there yet and opens it in PellixPro.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PELLIX_BUILD_DIR:-$root/build}

bash "$root/scripts/install-deps.sh"

export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=true
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release ${PELLIX_CMAKE_ARGS:-}
cmake --build "$build" -j"$(nproc)"

samples=${XDG_CACHE_HOME:-$HOME/.cache}/pellix/samples
clip=$("$build/bin/k7q-samplegen" --out "$samples" --if-missing)

if [ -x "$build/bin/PellixPro" ]; then
    exec "$build/bin/PellixPro" "$clip"
fi
echo "Sample clip: $clip (PellixPro is not built yet)"
