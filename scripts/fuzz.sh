#!/usr/bin/env bash
# Builds the libFuzzer targets (the `fuzz` preset: clang with address and undefined-behaviour
# sanitizers) and runs each on its committed seed corpus, for a time or to a number of
# executions, one target after the other or several at once.
#
# Usage: scripts/fuzz.sh [options] [seconds] [target names...]
#   seconds          time per target (default 30; ignored with --runs unless --time is given)
#   --time S         the same as a leading number
#   --runs N         run each target to N executions (e.g. --runs 10000000)
#   --parallel N     fuzz N targets at once (default 1)
#   --workers N      fuzzing processes per target (libFuzzer's fork mode; default 1). The CPU
#                    cost is parallel x workers cores.
#   --keep-going     a finding does not stop its target: every finding is kept (fork mode)
#   --record         write executions, speed and coverage per target to bench/results/fuzz.txt
#   target names as in fuzz/CMakeLists.txt, e.g. slot_text scene_file; default all
#
# e.g. scripts/fuzz.sh --runs 10000000 --parallel 3 --workers 2 --record
# Several runs may go at once (on different targets); FUZZ_BUILD_JOBS sets the build's jobs (3).
#
# The corpus grown while fuzzing goes to build/fuzz/corpus/<target>/, never into fuzz/corpus/,
# which holds only the small seed set and the regression inputs of past findings. A finding
# (crash, leak, undefined behaviour, broken property) stops that target (unless --keep-going);
# its input is saved as build/fuzz/findings/<target>/crash-* (or leak-*, ...), and the script
# exits non-zero after the other targets have run. Reproduce one with:
#   build/fuzz/fuzz/fuzz_<target> <input file>      (ZH_FUZZ_VERBOSE=1 shows the logs)
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { sed -n '2,27p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
whole() { [[ "$2" =~ ^[0-9]+$ ]] && [ "$2" -ge 1 ] || { echo "error: $1 needs a whole number of 1 or more, got '$2'" >&2; exit 2; }; }

seconds=""
runs=""
parallel=1
workers=1
keep_going=0
record=0
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --time) whole --time "${2:-}"; seconds=$2; shift 2 ;;
    --runs) whole --runs "${2:-}"; runs=$2; shift 2 ;;
    --parallel) whole --parallel "${2:-}"; parallel=$2; shift 2 ;;
    --workers) whole --workers "${2:-}"; workers=$2; shift 2 ;;
    --keep-going) keep_going=1; shift ;;
    --record) record=1; shift ;;
    -h|--help) usage ;;
    -*) echo "error: unknown option '$1'" >&2; usage ;;
    *)
      if [ ${#targets[@]} -eq 0 ] && [ -z "$seconds" ] && [[ "$1" =~ ^[0-9]+$ ]]; then
        whole "the time per target" "$1"; seconds=$1
      else
        targets+=("$1")
      fi
      shift ;;
  esac
done
if [ -z "$runs" ] && [ -z "$seconds" ]; then seconds=30; fi

build=build/fuzz
# The code the targets are built from, taken before the build: the table names it.
commit=$(git rev-parse --short HEAD 2>/dev/null || echo unknown)
git diff --quiet HEAD -- . ':!bench/results/fuzz.txt' 2>/dev/null || commit="$commit+changes"
./scripts/configure.sh fuzz
read -r -a known <"$build/fuzz_targets.txt"
if [ ${#targets[@]} -eq 0 ]; then
  targets=("${known[@]}")
fi
for target in "${targets[@]}"; do
  if [[ " ${known[*]} " != *" $target "* ]] || [ ! -d "fuzz/corpus/$target" ]; then
    echo "error: no fuzz target '$target' (or no seed folder fuzz/corpus/$target)" >&2
    exit 2
  fi
done
# Only the targets of this run: another run may be fuzzing the others meanwhile.
cmake --build "$build" -j "${FUZZ_BUILD_JOBS:-3}" --target "${targets[@]/#/fuzz_}"

# Undefined behaviour stops the run like a crash; leaks are reported at the end of each input.
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:symbolize=1

# Per run of this script, so that several runs (e.g. with different --workers) can go at once.
results="$build/results/$$"
rm -rf "$results"
mkdir -p "$results"
trap 'rm -rf "$results"' EXIT
touch "$results/.start"  # findings newer than this are this run's

# Runs one target; writes "<target> <executions> <seconds> <exec/s> <cov> <ft> <corpus> <findings>"
# to $results/<target>.row and the log to $build/findings/<target>.log.
fuzz_target() {
  local target=$1
  local exe="$build/fuzz/fuzz_$target" work="$build/corpus/$target" findings="$build/findings/$target"
  local log="$build/findings/$target.log"
  mkdir -p "$work" "$findings"
  # Inputs up to 64 KiB: enough for every reader's real data, small enough to stay fast.
  local args=(-max_len=65536 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/")
  # The target's own flags (zh_fuzz OPTIONS in fuzz/CMakeLists.txt).
  local own=()
  [ ! -f "$exe.options" ] || read -r -a own <"$exe.options" || true
  args+=("${own[@]}")
  [ -z "$seconds" ] || args+=(-max_total_time="$seconds")
  [ -z "$runs" ] || args+=(-runs="$runs")
  if [ "$workers" -gt 1 ] || [ "$keep_going" -eq 1 ]; then
    args+=(-fork="$workers")
    [ "$keep_going" -eq 0 ] || args+=(-ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
  fi
  local start status=0
  start=$(date +%s.%N)
  "$exe" "$work" "fuzz/corpus/$target" "${args[@]}" >"$log" 2>&1 || status=$?
  local elapsed
  elapsed=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')
  # The last status line: "#<runs> ... cov: <n> ft: <n> corp: <n>..." (fork mode: "#<runs>: cov: ...").
  local line
  line=$(grep -E '^#[0-9]+:?[[:space:]]' "$log" | tail -n 1 || true)
  local executed cov ft corp
  executed=$(grep -E '^stat::number_of_executed_units' "$log" | tail -n 1 | awk '{print $2}' || true)
  [ -n "$executed" ] || executed=$(sed -E 's/^#([0-9]+).*/\1/' <<<"$line")
  cov=$(sed -nE 's/.*cov: ([0-9]+).*/\1/p' <<<"$line")
  ft=$(sed -nE 's/.*ft: ([0-9]+).*/\1/p' <<<"$line")
  corp=$(sed -nE 's/.*corp: ([0-9]+).*/\1/p' <<<"$line")
  local found
  found=$(find "$findings" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \
    -o -name 'oom-*' -o -name 'slow-unit-*' \) -newer "$results/.start" | wc -l)
  [ "$status" -eq 0 ] || [ "$found" -gt 0 ] || found=1
  local speed
  speed=$(awk -v n="${executed:-0}" -v t="$elapsed" 'BEGIN { s = 0; if (t > 0) s = n / t; printf "%.0f", s }')
  echo "$target ${executed:-0} $(printf %.0f "$elapsed") $speed ${cov:-?} ${ft:-?} ${corp:-?} $found" >"$results/$target.row"
  if [ "$found" -gt 0 ]; then
    echo "== $target: FINDING ($found): see $log and $findings/"
    grep -E -m 3 'ERROR: |property violated|runtime error|terminate called' "$log" | sed 's/^/   /' || true
  else
    echo "== $target: ${executed:-0} executions in $(printf %.0f "$elapsed") s ($speed/s), cov ${cov:-?} ft ${ft:-?}"
  fi
}

running=0
for target in "${targets[@]}"; do
  if [ "$running" -ge "$parallel" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  fuzz_target "$target" &
  running=$((running + 1))
done
wait || true

failed=()
for target in "${targets[@]}"; do
  row=$(cat "$results/$target.row" 2>/dev/null || echo "$target 0 0 0 ? ? ? 1")
  [ "$(awk '{print $8}' <<<"$row")" = 0 ] || failed+=("$target")
done

if [ "$record" -eq 1 ]; then
  # Runs at once take turns at the table.
  exec 9>"$build/record.lock"
  flock 9
  out=bench/results/fuzz.txt
  mkdir -p bench/results
  day=$(date -u +%Y-%m-%d)
  cpu=$(sed -nE 's/^model name[[:space:]]*: (.*)/\1/p' /proc/cpuinfo 2>/dev/null | head -n 1)
  mode="$([ -n "$runs" ] && echo "--runs $runs" || echo "--time $seconds") --workers $workers"
  format='%-16s %11s %7s %7s %6s %6s %6s %8s  %-10s %-14s %s\n'
  rows=$(mktemp)
  # Targets not run this time keep their row.
  if [ -f "$out" ]; then
    grep -vE '^(#|target )' "$out" | while read -r name rest; do
      [[ " ${targets[*]} " == *" $name "* ]] || echo "$name $rest"
    done >>"$rows"
  fi
  for target in "${targets[@]}"; do
    echo "$(cat "$results/$target.row") $day $commit $mode" >>"$rows"
  done
  {
    echo "# Fuzzing: executions, speed (exec/s of all workers of a target together) and coverage"
    echo "# (cov: code edges, ft: features) per target, as scripts/fuzz.sh --record last ran it."
    echo "# machine: $(uname -m), $(nproc) cores${cpu:+, $cpu}"
    # shellcheck disable=SC2059
    printf "$format" target executions seconds exec/s cov ft corpus findings date commit mode
    sort "$rows" | while read -r name executed elapsed speed cov ft corp found rowday rowcommit rowmode; do
      # shellcheck disable=SC2059
      printf "$format" "$name" "$executed" "$elapsed" "$speed" "$cov" "$ft" "$corp" "$found" "$rowday" \
        "$rowcommit" "$rowmode"
    done
  } >"$out"
  rm -f "$rows"
  echo "recorded in $out"
fi

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found problems in: ${failed[*]}" >&2
  exit 1
fi
echo "fuzzing: no findings in ${#targets[@]} targets"
