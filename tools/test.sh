#!/usr/bin/env bash
# Builds and runs every test: a g++ build, then a clang build with AddressSanitizer and
# UndefinedBehaviorSanitizer (which also builds the fuzz targets and runs each briefly), then a
# ThreadSanitizer build of the tests labelled "threads". Ends with ctest's summary of the
# sanitizer run. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh

JOBS=$(nproc)
# Fuzzing shares one time budget among the targets (at least 5 s each), so CI stays bounded.
FUZZ_BUDGET=${FUZZ_BUDGET:-180}

echo "== g++ build and tests"
cmake -S . -B build/gcc -G Ninja -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc >/dev/null
cmake --build build/gcc -j "$JOBS"
ctest --test-dir build/gcc -j "$JOBS" --output-on-failure --timeout 600 >build/gcc-ctest.log 2>&1 || {
  cat build/gcc-ctest.log; exit 1; }
tail -n 3 build/gcc-ctest.log

echo "   (${SECONDS}s so far)"
echo "== ThreadSanitizer build and threaded tests"
cmake -S . -B build/tsan -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
  -DVELTRANE_TSAN=ON -DVELTRANE_BENCH=OFF >/dev/null
mapfile -t tsan_targets < <(ninja -C build/tsan -t targets all | grep -E '^[a-z0-9]+_threads_tests:' | cut -d: -f1 | sort -u)
if [ ${#tsan_targets[@]} -gt 0 ]; then cmake --build build/tsan -j "$JOBS" --target "${tsan_targets[@]}"; fi
ctest --test-dir build/tsan -j "$JOBS" -L threads --output-on-failure --timeout 600 --no-tests=ignore \
  >build/tsan-ctest.log 2>&1 || { cat build/tsan-ctest.log; exit 1; }
tail -n 3 build/tsan-ctest.log

echo "   (${SECONDS}s so far)"
echo "== clang build with AddressSanitizer + UndefinedBehaviorSanitizer, fuzz targets"
cmake -S . -B build/asan -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
  -DVELTRANE_SANITIZE=ON -DVELTRANE_FUZZ=ON -DVELTRANE_BENCH=OFF >/dev/null
cmake --build build/asan -j "$JOBS"
targets=(build/asan/fuzz/fuzz_*)
FUZZ_SECONDS=$(( FUZZ_BUDGET / (${#targets[@]} > 0 ? ${#targets[@]} : 1) ))
[ "$FUZZ_SECONDS" -ge 5 ] || FUZZ_SECONDS=5
for target in "${targets[@]}"; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus="fuzz/corpus/${name#fuzz_}"
  args=(-max_total_time="$FUZZ_SECONDS" -rss_limit_mb=2048 -print_final_stats=0)
  # New inputs go to a scratch folder in the build tree; the checked-in seeds are only read.
  work="build/fuzz-work/$name"
  mkdir -p "$work"
  dirs=("$work")
  if [ -d "$corpus" ]; then dirs+=("$corpus"); fi
  echo "fuzzing $name for ${FUZZ_SECONDS}s"
  "$target" "${args[@]}" "${dirs[@]}" >"build/$name.log" 2>&1 || { tail -n 40 "build/$name.log"; exit 1; }
done
echo "   (${SECONDS}s so far)"
ctest --test-dir build/asan -j "$JOBS" --output-on-failure --timeout 900
