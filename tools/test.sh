#!/usr/bin/env bash
# Builds and runs every test: first the layer check (tools/check_layers.py), the unity-build check
# (tools/check_unity.py) and the layout check (tools/check_format.sh), then a g++ build with warnings
# as errors, the header and naming checks and every test case in a process of its own,
# the demo (tools/demo.sh) under Xvfb, a clang build with AddressSanitizer and
# UndefinedBehaviorSanitizer (which also builds the fuzz targets and runs each briefly) that runs
# every test program whole, and a ThreadSanitizer build of the tests labelled "threads". The naming
# check and the ThreadSanitizer build run in the background at the lowest priority from the end of
# the g++ build on: the test stages wait on servers, timers and frames much of their time, and
# those two take the processors then. Ends with ctest's summary of the AddressSanitizer run.
# Prints each stage's wall time. Exits non-zero on any failure.
# After each ctest run, tools/check_skips.py fails the run when a test did not run for a reason
# off its short list (no display, no OpenGL context), which it prints.
# Long runs (the *_manual_tests binaries, the benchmarks) are built but not run here.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh

JOBS=$(nproc)
# One test more than processors, and at least four: the screenshot stage's tests start first
# (their cost says so) and wait for frames much of the time, and the end-to-end tests wait for
# their servers and timers: with three tests, two processors idled a third of the time in the g++
# stage's tests.
TEST_JOBS=$((JOBS + 1))
[ "$TEST_JOBS" -ge 4 ] || TEST_JOBS=4
# The g++ stage's cases wait more than they compute (each starts a process, many a server or a
# window): eight at a time on two processors kept them 70% busy, four left them half idle.
CASE_JOBS=$((JOBS + 1))
[ "$CASE_JOBS" -ge 8 ] || CASE_JOBS=8
# The OpenGL tests run on Mesa's software rasteriser with few threads of its own; with CI=true a
# missing OpenGL context fails them.
export LIBGL_ALWAYS_SOFTWARE=${LIBGL_ALWAYS_SOFTWARE:-1}
# The program treats a software rasteriser as no GPU; the OpenGL tests draw on it all the same.
export VELTRANE_FORCE_OPENGL=${VELTRANE_FORCE_OPENGL:-1}
export LP_NUM_THREADS=${LP_NUM_THREADS:-2}
# Fuzzing shares one time budget; the targets run JOBS at a time, each for its share of
# FUZZ_BUDGET * JOBS (at least 2 s), so the stage takes about FUZZ_BUDGET seconds of wall time
# (and a second more per target for its start and end).
# Slow targets learn little in that share: tools/fuzz-long.sh gives them a long run of their own.
FUZZ_BUDGET=${FUZZ_BUDGET:-120}

# Compiler cache when the machine has one; the cache lives outside the tree.
BUILD_OPTIONS=()
if command -v ccache >/dev/null; then
  export CCACHE_DIR=${CCACHE_DIR:-$HOME/.ccache}
  # Paths inside the tree count relative to it, so a fresh clone elsewhere reuses the cache.
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
  # Debug information would otherwise tie every entry to the folder it was built in.
  export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
  # The test programs' precompiled headers are cacheable only when ccache may overlook the
  # macros and time stamps a precompiled header carries.
  export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
  BUILD_OPTIONS=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

# lld links the many test, benchmark and fuzz programs in a fraction of the time ld takes.
if command -v ld.lld >/dev/null; then BUILD_OPTIONS+=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld); fi

# Each stage's wall time, so that a run's record shows where its minutes go.
stage_start=$SECONDS
took() { echo "   $1: $((SECONDS - stage_start)) s (${SECONDS} s so far)"; stage_start=$SECONDS; }
# behind <log> <function>: runs the function in the background at the lowest priority, its output
# and its wall time in the log; `joined <pid> <log>` waits for it, prints the log, and fails the run
# when the function failed.
behind() {
  local log=$1; shift
  ( renice -n 19 -p "$BASHPID" >/dev/null; start=$SECONDS; "$@"
    echo "   $1 (in the background): $((SECONDS - start)) s" ) >"$log" 2>&1 &
}
joined() {
  local status=0
  wait "$1" || status=$?
  cat "$2"
  [ "$status" -eq 0 ] || exit 1
}
# A run that fails leaves nothing of its own behind: the background jobs stop with every process
# below them.
below() {
  local stat child parent
  for stat in /proc/[0-9]*/stat; do
    read -r child _ _ parent _ <"$stat" 2>/dev/null || continue
    if [ "$parent" = "$1" ]; then echo "$child"; below "$child"; fi
  done
}
stop_behind() {
  local pid tree=()
  for pid in $(jobs -pr); do tree+=("$pid" $(below "$pid")); done
  [ ${#tree[@]} -eq 0 ] || kill "${tree[@]}" 2>/dev/null || true
}
trap stop_behind EXIT

echo "== layer check and layout"
python3 tools/check_layers.py
python3 tools/check_unity.py
bash tools/check_format.sh
took "layers, unity and layout checks"

echo "== g++ build and tests"
# Line tables, not full debug information: a failing test's backtrace needs no more, and the stage
# compiles and links faster without the rest.
# Warnings are errors here: the build is warning-free and stays so.
cmake -S . -B build/gcc -G Ninja -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc "${BUILD_OPTIONS[@]}" -DVELTRANE_WERROR=ON \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" >/dev/null
# The benchmarks are not in the default build; built in the same step, they share its processors,
# and so does the header check (every area header compiled on its own: header_check).
cmake --build build/gcc -j "$JOBS" --target all benchmarks header_check
took "g++ build"

# The naming rule of .clang-tidy, on every source with the build's flags; results are cached by
# content, so a warm run checks only what changed.
naming_check() { python3 tools/check_naming.py --build build/gcc --jobs "$JOBS"; }
behind build/naming.log naming_check
naming_pid=$!
# The ThreadSanitizer build of the programs of the tests labelled "threads".
tsan_build() {
  cmake -S . -B build/tsan -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
    -DVELTRANE_TSAN=ON -DVELTRANE_BENCH=OFF "${BUILD_OPTIONS[@]}" >/dev/null
  local targets
  mapfile -t targets < <(ninja -C build/tsan -t targets all | grep -E '^[a-z0-9]+_threads_tests:' | cut -d: -f1 | sort -u)
  if [ ${#targets[@]} -gt 0 ]; then cmake --build build/tsan -j "$JOBS" --target "${targets[@]}"; fi
}
behind build/tsan-build.log tsan_build
tsan_pid=$!

# No vector instructions of one build may leak into code another processor runs.
python3 tools/check_kernel_isa.py build/gcc/kernels/libveltrane_kernels.a
# Each test case in a process of its own here; each test program whole, every case in one process,
# in the sanitizer stage (label "whole"), so that a case leaning on an earlier one fails in the one
# and a case leaving the process changed for a later one in the other.
ctest --test-dir build/gcc -j "$CASE_JOBS" -LE '^whole$' --output-on-failure --timeout 600 >build/gcc-ctest.log 2>&1 || {
  cat build/gcc-ctest.log; exit 1; }
tail -n 3 build/gcc-ctest.log
python3 tools/check_skips.py build/gcc build/gcc-ctest.log
took "g++ tests"

echo "== the demo under Xvfb: its window steps on the real display back end"
VELTRANE_DEMO_CLOSE=1 xvfb-run -a -s "-screen 0 1920x1080x24" bash tools/demo.sh >build/gcc-demo.log 2>&1 || { cat build/gcc-demo.log; exit 1; }
tail -n 1 build/gcc-demo.log
took "demo"

echo "== naming check"
joined "$naming_pid" build/naming.log
took "waiting for the naming check"

echo "== clang build with AddressSanitizer + UndefinedBehaviorSanitizer, fuzz targets"
cmake -S . -B build/asan -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
  -DVELTRANE_SANITIZE=ON -DVELTRANE_FUZZ=ON -DVELTRANE_BENCH=OFF "${BUILD_OPTIONS[@]}" >/dev/null
cmake --build build/asan -j "$JOBS"
took "AddressSanitizer build"
targets=()
for target in build/asan/fuzz/*/fuzz_*; do [ -f "$target" ] && [ -x "$target" ] && targets+=("$target"); done
FUZZ_SECONDS=$(( FUZZ_BUDGET * JOBS / (${#targets[@]} > 0 ? ${#targets[@]} : 1) ))
[ "$FUZZ_SECONDS" -ge 2 ] || FUZZ_SECONDS=2
# Executions per target go to build/fuzz-executions.txt and are printed; the targets that ran
# fewer than FUZZ_SLOW_EXECUTIONS inputs get their long run from tools/fuzz-long.sh, outside CI.
bash tools/fuzz.sh --seconds "$FUZZ_SECONDS" --jobs "$JOBS" --record build/fuzz-executions.txt "${targets[@]}"
slow=$(awk -v slow="${FUZZ_SLOW_EXECUTIONS:-20000}" '$2 < slow { print $1 }' build/fuzz-executions.txt | sort | tr '\n' ' ')
[ -z "$slow" ] || echo "   slow targets (give them tools/fuzz-long.sh): $slow"
took "fuzzing"
# The screenshot stage's display and desktop runs draw the same windows as its headless run, which
# stays, through the X server and OpenGL (each a minute or more of Xvfb and Mesa under the
# sanitizers); the g++ stage above runs them, and the display back end's own tests run here.
# The test programs run whole here (their cases ran one by one in the g++ stage): a process each,
# not one per case, whose start costs more under the sanitizers than most cases do.
ctest --test-dir build/asan -j "$TEST_JOBS" -LE '^case$' -E '^app_screens_tests[.](display|desktop_.*)$' --output-on-failure \
  --timeout 900 2>&1 | tee build/asan-ctest.log
python3 tools/check_skips.py build/asan build/asan-ctest.log
took "AddressSanitizer tests"

echo "== ThreadSanitizer build and threaded tests"
joined "$tsan_pid" build/tsan-build.log
took "waiting for the ThreadSanitizer build"
ctest --test-dir build/tsan -j "$JOBS" -L threads --output-on-failure --timeout 600 --no-tests=ignore \
  >build/tsan-ctest.log 2>&1 || { cat build/tsan-ctest.log; exit 1; }
tail -n 3 build/tsan-ctest.log
python3 tools/check_skips.py build/tsan build/tsan-ctest.log
took "ThreadSanitizer tests"

# The run ends with ctest's summary of the AddressSanitizer run, as the last lines anyone reads.
grep -E '^[0-9]+% tests passed|^Total Test time' build/asan-ctest.log
