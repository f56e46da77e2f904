#!/usr/bin/env bash
# Builds the release preset and runs every benchmark, printing Google Benchmark's tables and
# recording them in bench/results/<machine>.txt so that a regression shows up as a diff.
# Usage: scripts/bench.sh [benchmark-name-filter]   e.g. scripts/bench.sh horde
# A filtered run prints its tables without touching the recorded file. Every benchmark runs
# pinned to one core (ZH_BENCH_CPU, default 2), as the game runs on a phone: the machine's other
# load then moves the figures less.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh release >/dev/null
filter=${1:-}
pin=()
if command -v taskset >/dev/null 2>&1; then pin=(taskset -c "${ZH_BENCH_CPU:-2}"); fi
machine="$(uname -m)-$(nproc)-core"
mkdir -p bench/results
out="bench/results/${machine}.txt"
[ -z "$filter" ] || out=/dev/null
{
  echo "# $(date -u +%Y-%m-%dT%H:%MZ) $(git rev-parse --short HEAD 2>/dev/null || echo unknown) on ${machine}, pinned: ${pin[*]:-no}"
  for exe in build/release/bench/*/bench_*; do
    [ -x "$exe" ] || continue
    name=$(basename "$exe")
    case "$name" in *"$filter"*) ;; *) continue ;; esac
    echo
    echo "## ${name}"
    if [ "$name" = bench_render ]; then
      # Draws real frames: needs a display (a private virtual one when there is none).
      "${pin[@]}" sh tests/platform/window/run_with_display.sh "$exe" --benchmark_counters_tabular=true 2>&1 || true
    else
      "${pin[@]}" "$exe" --benchmark_counters_tabular=true 2>&1
    fi
  done
} | tee "$out"
[ -n "$filter" ] || echo "recorded in $out"
