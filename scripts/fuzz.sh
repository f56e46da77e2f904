#!/usr/bin/env bash
# Builds the libFuzzer targets (the `fuzz` preset: clang with address and undefined-behaviour
# sanitizers) and runs each for a fixed time on its committed seed corpus.
#
# Usage: scripts/fuzz.sh [seconds per target, default 30] [target names...]
#   (names as in fuzz/CMakeLists.txt, e.g. slot_text scene_file; default all)
#
# The corpus grown while fuzzing goes to build/fuzz/corpus/<target>/, never into fuzz/corpus/,
# which holds only the small seed set and the regression inputs of past findings. A finding
# (crash, leak, undefined behaviour, broken property) stops that target; its input is saved as
# build/fuzz/findings/<target>/crash-* (or leak-*, ...), and the script exits non-zero after the
# other targets have run. Reproduce one with: build/fuzz/fuzz/fuzz_<target> <input file>.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-30}
shift || true
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
  echo "error: the time per target must be a whole number of seconds, got '$seconds'" >&2
  exit 2
fi

build=build/fuzz
cmake --preset fuzz >/dev/null
jobs=$(nproc 2>/dev/null || echo 2)
cmake --build "$build" -j "$jobs" --target fuzz_targets

if [ $# -gt 0 ]; then
  targets=("$@")
else
  read -r -a targets <"$build/fuzz_targets.txt"
fi

# Undefined behaviour stops the run like a crash; leaks are reported at the end of each input.
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:symbolize=1

failed=()
for target in "${targets[@]}"; do
  exe="$build/fuzz/fuzz_$target"
  seeds="fuzz/corpus/$target"
  if [ ! -x "$exe" ] || [ ! -d "$seeds" ]; then
    echo "error: no fuzz target '$target' (or no seed folder $seeds)" >&2
    failed+=("$target")
    continue
  fi
  work="$build/corpus/$target"
  findings="$build/findings/$target"
  mkdir -p "$work" "$findings"
  echo "== $target: ${seconds}s"
  # Inputs up to 64 KiB: enough for every reader's real data, small enough to stay fast.
  if "$exe" "$work" "$seeds" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$findings/" >"$build/findings/$target.log" 2>&1; then
    grep -E "^stat::number_of_executed_units|^stat::new_units_added" "$build/findings/$target.log" |
      sed "s/^/   /" || true
  else
    echo "   FINDING in $target: see $build/findings/$target.log and $findings/"
    tail -n 30 "$build/findings/$target.log" | sed "s/^/   /"
    failed+=("$target")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found problems in: ${failed[*]}" >&2
  exit 1
fi
echo "fuzzing: no findings in ${#targets[@]} targets (${seconds}s each)"
