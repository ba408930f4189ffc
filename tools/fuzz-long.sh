#!/usr/bin/env bash
# The long fuzz run for the slow targets, outside CI. CI gives every target the same short share
# of its fuzz budget (tools/test.sh); a target that executes few inputs a second (whole windows,
# installs, archives) learns little in it. This script picks the targets whose last recorded run
# (build/fuzz-executions.txt, written by tools/fuzz.sh) executed fewer than FUZZ_SLOW_EXECUTIONS
# inputs (default 20000), or the targets named on the command line, and runs each for
# FUZZ_LONG_SECONDS (default 600), FUZZ_JOBS at a time (default: the processors). It builds the
# AddressSanitizer fuzz build (build/asan) first when the targets are missing, and records the
# executions of this run in build/fuzz-long-executions.txt. A target that finds a fault is recorded
# as FAILED (its input kept in build/fuzz-logs/) and the others run on.
#   tools/fuzz-long.sh                 # the slow targets of the last record
#   tools/fuzz-long.sh fuzz_archive    # chosen targets
set -euo pipefail
cd "$(dirname "$0")/.."

SLOW=${FUZZ_SLOW_EXECUTIONS:-20000}
LONG=${FUZZ_LONG_SECONDS:-600}
RECORD=build/fuzz-executions.txt
JOBS=${FUZZ_JOBS:-$(nproc)}

if [ ! -d build/asan/fuzz ]; then
  cmake -S . -B build/asan -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
    -DVELTRANE_SANITIZE=ON -DVELTRANE_FUZZ=ON -DVELTRANE_BENCH=OFF >/dev/null
fi
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  [ -f "$RECORD" ] || { echo "no $RECORD yet: run the fuzz stage of tools/test.sh, or name targets" >&2; exit 2; }
  mapfile -t names < <(awk -v slow="$SLOW" '$2 < slow { print $1 }' "$RECORD" | sort)
  [ ${#names[@]} -gt 0 ] || { echo "no target ran fewer than $SLOW inputs in $RECORD"; exit 0; }
fi
cmake --build build/asan -j "$JOBS" --target "${names[@]}"
targets=()
for name in "${names[@]}"; do
  found=(build/asan/fuzz/*/"$name")  # the targets live in the folder of their area
  [ -x "${found[0]}" ] || { echo "no fuzz target $name in build/asan/fuzz/" >&2; exit 2; }
  targets+=("${found[0]}")
done
exec bash tools/fuzz.sh --keep-going --seconds "$LONG" --jobs "$JOBS" --record build/fuzz-long-executions.txt "${targets[@]}"
