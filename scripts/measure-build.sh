#!/usr/bin/env bash
# Measures a clean-clone build: a cold one (no compiler cache) and, with --warm, a warm one (a second clone
# in another folder that reuses a private cache filled by a first build). Prints wall and CPU time, the
# number of build steps and the slowest translation units from .ninja_log.
#
#   scripts/measure-build.sh [--rev REV] [--jobs N] [--warm] [--keep] [--out DIR] [-- cmake args...]
#
# REV defaults to HEAD of this checkout; N defaults to 8. The clones go to a new folder under /tmp (or
# DIR) that is removed afterwards unless --keep is given. Other work on the machine skews wall times, so
# compare runs made under the same load, and look at the CPU time too.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rev=HEAD
jobs=8
warm=0
keep=0
out=
cmake_args=()
while (($#)); do
    case $1 in
    --rev) rev=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --warm) warm=1; shift ;;
    --keep) keep=1; shift ;;
    --out) out=$2; shift 2 ;;
    --) shift; cmake_args=("$@"); break ;;
    *) echo "usage: $0 [--rev REV] [--jobs N] [--warm] [--keep] [--out DIR] [-- cmake args...]" >&2; exit 2 ;;
    esac
done

sha=$(git -C "$root" rev-parse --short "$rev")
work=${out:-$(mktemp -d /tmp/pellix-measure.XXXXXX)}
mkdir -p "$work"
if ((!keep)); then
    trap 'rm -rf "$work"' EXIT
fi

# clone <folder>: a fresh clone of the revision, as CI gets it.
clone() {
    git clone --quiet --no-local --no-checkout "$root" "$1"
    git -C "$1" checkout --quiet --detach "$sha"
}

# report <label> <source> <seconds> <cpu seconds>
report() {
    local log=$2/build/.ninja_log
    echo "== $1 ($sha, -j$jobs)"
    printf 'wall %.1f s, cpu (user+sys) %.1f s\n' "$3" "$4"
    # awk, not head, ends the pipes: head would stop sort early, which pipefail counts as a failure.
    echo "build steps: $(grep -o '^\[[0-9]*/[0-9]*\]' "$work/$1.log" | tail -1 | tr -d '[]' | cut -d/ -f2)," \
         "of which compiles: $(awk -F'\t' '!/^#/ && $4 ~ /\.(o|gch)$/' "$log" | wc -l)"
    echo "warnings: $(grep -c 'warning:' "$work/$1.log" || true)"
    echo "slowest translation units (s):"
    awk -F'\t' '!/^#/ && $4 ~ /\.(o|gch)$/ { printf "%8.1f  %s\n", ($2 - $1) / 1000, $4 }' "$log" |
        sort -rn | awk 'NR <= 10'
}

# build <label> <folder> [env...]: configures and builds everything, timing the build alone.
build() {
    local label=$1 src=$2
    shift 2
    clone "$src"
    env "$@" CCACHE_BASEDIR="$src" CCACHE_NOHASHDIR=true \
        cmake -S "$src" -B "$src/build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${cmake_args[@]}" >/dev/null
    local start end times
    start=$(date +%s.%N)
    env "$@" CCACHE_BASEDIR="$src" CCACHE_NOHASHDIR=true \
        /usr/bin/time -f '%U %S' -o "$work/$label.cpu" \
        cmake --build "$src/build" -j"$jobs" >"$work/$label.log"
    end=$(date +%s.%N)
    read -r user sys <"$work/$label.cpu"
    report "$label" "$src" "$(echo "$end - $start" | bc)" "$(echo "$user + $sys" | bc)"
}

build cold "$work/cold" CCACHE_DISABLE=1
if ((warm)); then
    # A private cache: the first build fills it from empty, the second clone (another folder) reuses it.
    export CCACHE_DIR=$work/ccache
    build fill "$work/fill" CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    ccache --zero-stats >/dev/null
    build warm "$work/warm" CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    ccache --show-stats | grep -Ei 'hits|misses' || true
fi
