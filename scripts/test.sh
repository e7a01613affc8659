#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test. Non-zero on any failure.
#   PELLIX_SANITIZE=1   build and test a tree of its own (build-sanitize) under AddressSanitizer + UBSan,
#                       every ctest suite; a sanitizer report fails its test (.ci/run runs this after the
#                       normal pass)
#   PELLIX_BUILD_DIR    the build folder (default build, or build-sanitize)
#   PELLIX_CMAKE_ARGS   more arguments for the configure step
#   PELLIX_BUILD_JOBS   parallel compile jobs (default: all cores)
#   PELLIX_REMOVE_TREES=1  remove each tree once its pass has passed, before the next pass builds its own
#                       (CI, whose clone is thrown away: its disk then holds one tree at a time)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

bash "$root/scripts/install-deps.sh"

# The compiler cache hits for a clone in any folder (BASEDIR, NOHASHDIR) and for units built with a
# precompiled header, which it can only check through these sloppiness settings.
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=true
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
# The cache must hold the normal, sanitized and fuzz trees' objects at once, or each pass evicts what the
# next run of the other needs; a larger size set for the machine is left as it is.
cache_gib=16
if command -v ccache >/dev/null; then
  max=$(ccache --get-config max_size 2>/dev/null || echo 0)
  max_gib=$(awk -v s="$max" 'BEGIN { n = s + 0; u = substr(s, length(s));
    if (u == "T") n *= 1024; else if (u == "M") n /= 1024; else if (u == "K") n /= 1048576; print int(n) }')
  # 0 is no limit.
  if [[ "$max" != 0 ]] && ((max_gib < cache_gib)); then
    ccache --max-size=${cache_gib}G >/dev/null 2>&1 || true
  fi
fi

# --- Checking builds: a warning in our code fails the build; the sanitized tree leaves that to the normal
# one (the sanitizers make the compiler warn about code it otherwise proves fine). The sanitized tree links
# its modules as shared libraries: statically, each of its test programs would carry its own instrumented
# copy of every module it uses, tens of gigabytes in all. Nor does it build the suites it does not run.
if [[ "${PELLIX_SANITIZE:-0}" == 1 ]]; then
  build=${PELLIX_BUILD_DIR:-$root/build-sanitize}
  check_args=(-DPELLIX_SANITIZE=ON -DPELLIX_WERROR=OFF -DPELLIX_SHARED_MODULES=ON
    -DPELLIX_SKIP_TEST_LABELS=opengl-xvfb)
else
  build=${PELLIX_BUILD_DIR:-$root/build}
  # The benchmarks are compiled here, not run, so one that names a moved file fails the build.
  check_args=(-DPELLIX_SANITIZE=OFF -DPELLIX_WERROR=ON -DPELLIX_BUILD_BENCH=ON -DPELLIX_SHARED_MODULES=OFF)
fi
# ---

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${check_args[@]}" ${PELLIX_CMAKE_ARGS:-}
# step_took <what>: the wall and CPU (user+sys of the step's processes) time since the last call, so that
# a log shows where a run's time went. (times runs in this shell: in a command substitution's it would
# count that subshell's children, none.)
step_times=$(mktemp)
trap 'rm -f "$step_times"' EXIT
step_cpu() {
  times >"$step_times"
  cpu=$(awk 'NR == 2 { split($1 " " $2, t, /[ms ]+/); printf "%d", t[1] * 60 + t[2] + t[3] * 60 + t[4] }' "$step_times")
}
step_cpu
step_wall=$SECONDS step_cpu_start=$cpu
step_took() {
  step_cpu
  echo "time: $1 took $((SECONDS - step_wall)) s wall, $((cpu - step_cpu_start)) s CPU ($(uptime | sed 's/.*load/load/'))"
  step_wall=$SECONDS step_cpu_start=$cpu
}

# At most $1 of $2 MiB each, as many as the free memory holds and at least one: on a machine of many CPUs
# and little memory the kernel would otherwise end them. The log says so when memory bounds them ($3 $4).
within_memory() {
  local count=$1 each=$2 avail
  avail=$(awk '/^MemAvailable:/ { print int($2 / 1024) }' /proc/meminfo)
  if [[ -n "$avail" ]] && ((avail / each < count)); then
    count=$((avail / each > 0 ? avail / each : 1))
    echo "$3: $count$4 at once, as $avail MiB of memory are free" >&2
  fi
  echo "$count"
}

jobs=${PELLIX_BUILD_JOBS:-$(nproc)}
# One of the larger unity sources takes about 1 GiB to compile, instrumented about 1.5 GiB.
if [[ -z "${PELLIX_BUILD_JOBS:-}" ]]; then
  compile_mib=1024
  [[ "${PELLIX_SANITIZE:-0}" == 1 ]] && compile_mib=1536
  jobs=$(within_memory "$jobs" "$compile_mib" build " jobs")
fi
cmake --build "$build" -j"$jobs"
step_took "the build of $build"

# A private runtime folder for Qt, an offscreen platform and silent audio.
runtime=$(mktemp -d)
chmod 0700 "$runtime"
trap 'rm -rf "$runtime" "$step_times"' EXIT
export XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
# PoCL keys its kernel cache by the kernel text, so one in the user's cache folder serves every clone.
export K7QSDKPATH=$build/bin POCL_CACHE_DIR=${XDG_CACHE_HOME:-$HOME/.cache}/pellix/pocl

ctest_args=()
# The normal pass's cases spend much of their time waiting (for timers, child programs, a display, a peer),
# and every wait has a deadline that holds on a busy machine: twice as many cases as CPUs run at once, so
# that the waiting ones leave the CPUs to the working ones (on 8 CPUs the pass took 193 s instead of 293).
# The instrumented cases keep their CPU busy and take several times the memory: one a CPU.
test_jobs=$((2 * $(nproc)))
if [[ "${PELLIX_SANITIZE:-0}" == 1 ]]; then
  test_jobs=$(nproc)
  # Any report stops the process, so it fails its test; the suppression files stay those of the build.
  export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
  # The OpenGL suites that draw under Xvfb are left out of this pass: the driver's leaks can only be told
  # from ours by unwinding every allocation fully, and that makes each of their cases run for minutes,
  # past the tests' time limit and CI's. The normal pass runs them.
  ctest_args=(-LE opengl-xvfb)
fi
# A window case takes up to about 0.75 GiB, instrumented about 1.5 GiB.
case_mib=768
[[ "${PELLIX_SANITIZE:-0}" == 1 ]] && case_mib=1536
test_jobs=$(within_memory "$test_jobs" "$case_mib" tests "")
# What a tree holds at the end of its pass, so that a run's disk is known.
tree_disk() { echo "disk: $1 takes $(du -sh "$1" | cut -f1)"; }
# Where a tree's time went: its slowest build steps and test suites (the summed seconds of their cases),
# from ninja's and ctest's own logs. (awk, not head, ends the pipes: pipefail counts a stopped sort.)
tree_time() {
  echo "slowest build steps (s):"
  awk -F'\t' '!/^#/ { printf "%8.1f  %s\n", ($2 - $1) / 1000, $4 }' "$1/.ninja_log" | sort -rn | awk 'NR <= 12'
  echo "slowest suites (s, cases):"
  awk '/^---/ { exit } NF == 3 { split($1, n, "."); t[n[1]] += $3; c[n[1]]++ }
       END { for (s in t) printf "%8.1f  %s (%d)\n", t[s], s, c[s] }' "$1/Testing/Temporary/CTestCostData.txt" |
    sort -rn | awk 'NR <= 15'
}
# --- Fuzzing: with clang present, the libFuzzer targets are built in a folder of their own and each
# runs over its corpus in the tree (tests/fuzz/corpus) plus 30 seconds of new inputs, side by side. Input
# size and memory are bounded and a unit that takes over 10 s counts as a hang, so a slow input is a
# finding, not a stuck run: a crash, leak, memory overrun or timeout fails the run and leaves its input in
# the work folder named in the output. The sanitized pass leaves fuzzing to the normal one. The targets
# build beside the normal pass's tests, on half the jobs and at a lower priority: much of the tests' time
# is spent waiting, and the build would otherwise have the machine to itself for minutes after them.
fuzz_cxx=$(command -v clang++-14 || command -v clang++ || true)
fuzz_pid=
if [[ "${PELLIX_SANITIZE:-0}" != 1 && -n "$fuzz_cxx" ]]; then
  fuzz_cc=${fuzz_cxx/clang++/clang}
  fuzz_build=${PELLIX_FUZZ_BUILD_DIR:-$root/build-fuzz}
  # corpus folder -> fuzz target and the largest input it is given
  declare -A fuzz_targets=([clip]=fuzz_k7q_clip [block]=fuzz_k7q_block [vmk]=fuzz_vmk_reader [index]=fuzz_index_xml
    [membundle]=fuzz_memory_bundle [bwf]=fuzz_bwf_reader [lut]=fuzz_lut_loader [cdl]=fuzz_cdl_reader
    [legacy]=fuzz_legacy_project [presets]=fuzz_preset_files [tlq]=fuzz_tlq_reader [stills]=fuzz_still_names
    [tube]=fuzz_tube_frames
    [edl]=fuzz_edl_reader [ale]=fuzz_ale_reader [xmeml]=fuzz_xmeml_reader [fcpxml]=fuzz_fcpxml_reader
    [movie]=fuzz_movie_atoms [camera]=fuzz_camera_protocol
    [qtcodec]=fuzz_qt_codec_names [recorder]=fuzz_clip_recorder [stream]=fuzz_stream_server [streamfile]=fuzz_stream_file_start)
  declare -A fuzz_max_len=([clip]=65536 [block]=65536 [vmk]=16384 [index]=8192 [membundle]=16384 [bwf]=8192
    [lut]=40000 [cdl]=8192 [legacy]=16384 [presets]=8192 [tlq]=8192 [stills]=4096
    [tube]=4096
    [edl]=65536 [ale]=65536 [xmeml]=65536 [fcpxml]=65536 [movie]=65536 [camera]=16384
    [qtcodec]=4096 [recorder]=65536 [stream]=65536 [streamfile]=16384)
  fuzz_build_log=$(mktemp)
  # A session of its own, so that a failed pass ends the whole build with it.
  setsid bash -c 'CC=$1 CXX=$2 cmake -S "$3" -B "$4" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DPELLIX_BUILD_FUZZ=ON -DPELLIX_SANITIZE=OFF -DPELLIX_WERROR=OFF >/dev/null &&
    nice -n 10 cmake --build "$4" -j"$5" --target "${@:6}"' fuzz-build "$fuzz_cc" "$fuzz_cxx" "$root" \
    "$fuzz_build" "$(((jobs + 1) / 2))" "${fuzz_targets[@]}" >"$fuzz_build_log" 2>&1 &
  fuzz_pid=$!
  trap '[[ -z "$fuzz_pid" ]] || kill -- -"$fuzz_pid" 2>/dev/null || true; rm -rf "$runtime" "$step_times" "$fuzz_build_log"' EXIT
fi

# Every program lists its cases here, all at once: ctest would list them one after another before its first
# test (a minute for the instrumented tree).
find "$build" -name '*_list.cmake' -print0 | xargs -0 -r -P "$(nproc)" -n 1 cmake -P
if ! (cd "$build" && ctest --output-on-failure -j"$test_jobs" "${ctest_args[@]}"); then
  # The failed cases' output once more at the end of the log, where a reader of its last lines finds it.
  echo "--- the end of each failed case's output:"
  awk '/^[0-9]+\/[0-9]+ Testing: /{name=$0; n=0; next}
       /^<end of output>$/{last=n; next}
       /^Test Failed/{print name; for (i = (last > 60 ? last - 60 : 0); i < last; i++) print "  " lines[i]; next}
       {lines[n++]=$0}' "$build/Testing/Temporary/LastTest.log"
  exit 8
fi
step_took "the tests of $build"
tree_time "$build"
tree_disk "$build"
if [[ "${PELLIX_REMOVE_TREES:-0}" == 1 ]]; then
  rm -rf "$build"
fi

# The fuzz targets' runs, once their build beside the tests has ended.
if [[ -n "$fuzz_pid" ]]; then
  if ! wait "$fuzz_pid"; then
    echo "the fuzz build failed:"
    tail -n 60 "$fuzz_build_log"
    exit 1
  fi
  fuzz_pid=
  step_took "the rest of the fuzz build"
  fuzz_work=$(mktemp -d)
  declare -A pids=()
  for corpus in "${!fuzz_targets[@]}"; do
    mkdir -p "$fuzz_work/$corpus" "$fuzz_work/$corpus-tmp"
    # New inputs go to the work folder; the corpus in the tree is only read. Files a target writes for
    # its reader go to a temporary folder of its own.
    TMPDIR="$fuzz_work/$corpus-tmp" LSAN_OPTIONS=suppressions=$root/cmake/sanitize/lsan.supp \
      "$fuzz_build/bin/${fuzz_targets[$corpus]}" -max_total_time=30 \
      -print_final_stats=1 -rss_limit_mb=2048 -timeout=10 \
      -max_len="${fuzz_max_len[$corpus]}" -artifact_prefix="$fuzz_work/$corpus-" \
      "$fuzz_work/$corpus" "$root/tests/fuzz/corpus/$corpus" >"$fuzz_work/$corpus.log" 2>&1 &
    pids[$corpus]=$!
  done
  failed=0
  for corpus in "${!fuzz_targets[@]}"; do
    target=${fuzz_targets[$corpus]}
    log=$fuzz_work/$corpus.log
    if ! wait "${pids[$corpus]}"; then
      echo "$target failed (inputs and log in $fuzz_work):"
      tail -n 40 "$log"
      failed=1
    else
      # Coverage after the seeds and at the end, so that a target stuck at its format's first checks shows.
      seeded=$(grep -o 'INITED cov: [0-9]*' "$log" | grep -o '[0-9]*$' || true)
      final=$(grep -o 'DONE *cov: [0-9]*' "$log" | grep -o '[0-9]*$' || true)
      echo "$target: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$log"), coverage ${seeded:-?} after the seeds, ${final:-?} at the end"
    fi
  done
  ((failed == 0)) || exit 1
  rm -rf "$fuzz_work"
  step_took "the fuzz runs"
  # A clean run needs nothing of its tree again: the compiler cache rebuilds it at the next run.
  tree_disk "$fuzz_build"
  rm -rf "$fuzz_build"
elif [[ "${PELLIX_SANITIZE:-0}" != 1 ]]; then
  echo "clang not found: the fuzz targets are skipped"
fi
# ---
