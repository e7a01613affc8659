#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test. Non-zero on any failure.
#   PELLIX_SANITIZE=1   build and test a tree of its own (build-sanitize) under AddressSanitizer + UBSan
#   PELLIX_BUILD_DIR    the build folder (default build, or build-sanitize)
#   PELLIX_CMAKE_ARGS   more arguments for the configure step
#   PELLIX_BUILD_JOBS   parallel compile jobs (default: all cores)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

bash "$root/scripts/install-deps.sh"

# The compiler cache hits for a clone in any folder (BASEDIR, NOHASHDIR) and for units built with a
# precompiled header, which it can only check through these sloppiness settings.
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=true
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
command -v ccache >/dev/null && ccache --max-size=8G >/dev/null 2>&1 || true

# --- Checking builds: a warning in our code fails the build; the sanitized tree leaves that to the normal
# one (the sanitizers make the compiler warn about code it otherwise proves fine).
if [[ "${PELLIX_SANITIZE:-0}" == 1 ]]; then
  build=${PELLIX_BUILD_DIR:-$root/build-sanitize}
  check_args=(-DPELLIX_SANITIZE=ON -DPELLIX_WERROR=OFF)
else
  build=${PELLIX_BUILD_DIR:-$root/build}
  check_args=(-DPELLIX_SANITIZE=OFF -DPELLIX_WERROR=ON)
fi
# ---

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${check_args[@]}" ${PELLIX_CMAKE_ARGS:-}
jobs=${PELLIX_BUILD_JOBS:-$(nproc)}
cmake --build "$build" -j"$jobs"

# A private runtime folder for Qt, an offscreen platform and silent audio.
runtime=$(mktemp -d)
chmod 0700 "$runtime"
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
# PoCL keys its kernel cache by the kernel text, so one in the user's cache folder serves every clone.
export K7QSDKPATH=$build/bin POCL_CACHE_DIR=${XDG_CACHE_HOME:-$HOME/.cache}/pellix/pocl

(cd "$build" && ctest --output-on-failure -j"$(nproc)")

# --- Fuzzing: with clang present, the libFuzzer targets are built in a folder of their own and each
# runs over its corpus in the tree (tests/fuzz/corpus) plus 30 seconds of new inputs, side by side; a
# crash fails the run and leaves its input in the work folder named in the output.
fuzz_cxx=$(command -v clang++-14 || command -v clang++ || true)
if [[ -n "$fuzz_cxx" ]]; then
  fuzz_cc=${fuzz_cxx/clang++/clang}
  fuzz_build=${PELLIX_FUZZ_BUILD_DIR:-$root/build-fuzz}
  # corpus folder -> fuzz target
  declare -A fuzz_targets=([clip]=fuzz_k7q_clip [block]=fuzz_k7q_block [vmk]=fuzz_vmk_reader [index]=fuzz_index_xml
    [membundle]=fuzz_memory_bundle [edl]=fuzz_edl_reader [ale]=fuzz_ale_reader [xmeml]=fuzz_xmeml_reader [fcpxml]=fuzz_fcpxml_reader [movie]=fuzz_movie_atoms)
  CC=$fuzz_cc CXX=$fuzz_cxx cmake -S "$root" -B "$fuzz_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DPELLIX_BUILD_FUZZ=ON -DPELLIX_SANITIZE=OFF -DPELLIX_WERROR=OFF >/dev/null
  cmake --build "$fuzz_build" -j"$jobs" --target "${fuzz_targets[@]}"
  fuzz_work=$(mktemp -d)
  declare -A pids=()
  for corpus in "${!fuzz_targets[@]}"; do
    mkdir -p "$fuzz_work/$corpus"
    # New inputs go to the work folder; the corpus in the tree is only read.
    "$fuzz_build/bin/${fuzz_targets[$corpus]}" -max_total_time=30 -print_final_stats=1 \
      -artifact_prefix="$fuzz_work/$corpus-" "$fuzz_work/$corpus" "$root/tests/fuzz/corpus/$corpus" \
      >"$fuzz_work/$corpus.log" 2>&1 &
    pids[$corpus]=$!
  done
  failed=0
  for corpus in "${!fuzz_targets[@]}"; do
    target=${fuzz_targets[$corpus]}
    if ! wait "${pids[$corpus]}"; then
      echo "$target failed (inputs and log in $fuzz_work):"
      tail -n 40 "$fuzz_work/$corpus.log"
      failed=1
    else
      echo "$target: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$fuzz_work/$corpus.log")"
    fi
  done
  ((failed == 0)) || exit 1
  rm -rf "$fuzz_work"
else
  echo "clang not found: the fuzz targets are skipped"
fi
# ---
