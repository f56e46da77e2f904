#!/bin/sh
# Runs the game in a window (a private virtual display when there is none) for a few frames,
# writes a screenshot and checks that a non-empty PNG came out.
# Usage: windowed_screenshot.sh <display-runner> <zombie-horde> <output.png> <data-dir>
set -eu
runner=$1 exe=$2 out=$3 data=$4
rm -f "$out"
sh "$runner" "$exe" --scene Demo --frames 30 --screenshot "$out" --data-dir "$data"
status=$?
[ "$status" -eq 0 ] || exit "$status"
head -c 8 "$out" | od -An -c | grep -q 'P   N   G' || { echo "not a PNG: $out" >&2; exit 1; }
[ "$(wc -c < "$out")" -gt 1000 ] || { echo "screenshot too small: $out" >&2; exit 1; }
