#!/usr/bin/env bash
# Runs libFuzzer targets, JOBS at a time, each for SECONDS, and records how many inputs each one
# executed. Usage:
#   tools/fuzz.sh [--seconds N] [--jobs N] [--record FILE] [--keep-going] TARGET...
# Each target reads the checked-in seeds of fuzz/corpus/<name> (never written) and keeps what it
# finds in build/fuzz-work/<name>. The record gets one line per target, "name executions seconds
# executions-per-second", and is printed sorted by executions at the end. A target that finds a
# fault shows the end of its log and ends the run (and the others) with an exit code of 1; with
# --keep-going the others go on, the target is recorded as "FAILED" and the exit code is 1 at the
# end. The input that failed is kept as build/fuzz-logs/<name>-crash-... (never in the tree).
set -euo pipefail
cd "$(dirname "$0")/.."

SECONDS_EACH=10
JOBS=$(nproc)
RECORD=build/fuzz-executions.txt
KEEP_GOING=0
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) SECONDS_EACH=$2; shift 2 ;;
    --jobs) JOBS=$2; shift 2 ;;
    --record) RECORD=$2; shift 2 ;;
    --keep-going) KEEP_GOING=1; shift ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "no fuzz targets given" >&2; exit 2; }

mkdir -p "$(dirname "$RECORD")" build/fuzz-logs
: >"$RECORD"
run() {
  local target=$1 name
  name=$(basename "$target")
  local corpus="fuzz/corpus/${name#fuzz_}"
  local work="build/fuzz-work/$name"
  mkdir -p "$work"
  local dirs=("$work")
  if [ -d "$corpus" ]; then dirs+=("$corpus"); fi
  local log="build/fuzz-logs/$name.log"
  if ! "$target" -max_total_time="$SECONDS_EACH" -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="build/fuzz-logs/$name-" "${dirs[@]}" >"$log" 2>&1; then
    tail -n 40 "$log"
    printf '%s FAILED %s 0\n' "$name" "$SECONDS_EACH" >>"$RECORD"
    return 1
  fi
  local executions
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  executions=${executions:-0}
  # One short line per target; lines of parallel runs do not interleave.
  printf '%s %s %s %s\n' "$name" "$executions" "$SECONDS_EACH" "$((executions / SECONDS_EACH))" >>"$RECORD"
}
trap 'kill $(jobs -p) 2>/dev/null || true' EXIT  # a failed target ends the others too
echo "fuzzing ${#} targets for ${SECONDS_EACH}s each, ${JOBS} at a time"
failed=0
ended() {  # one target has ended with the code $1
  [ "$1" -eq 0 ] && return 0
  [ "$KEEP_GOING" -eq 1 ] || exit 1
  failed=1
}
running=0
for target in "$@"; do
  if [ "$running" -ge "$JOBS" ]; then
    code=0; wait -n || code=$?; ended "$code"; running=$((running - 1))
  fi
  run "$target" &
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do code=0; wait -n || code=$?; ended "$code"; running=$((running - 1)); done
trap - EXIT
echo "executions per target (fewest first; ${RECORD}):"
sort -k2,2n "$RECORD" | awk '{ printf "  %-36s %12s in %ss (%s/s)\n", $1, $2, $3, $4 }'
exit "$failed"
