#!/usr/bin/env bash
# Builds (or finds cached) every library the browser build links, from Debian's source packages.
# Two builds run at a time with two compile jobs each, so at most four compilers run at once.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export ZH_WEB_JOBS=${ZH_WEB_JOBS:-2}

# The longest builds start first, one per lane; SDL2 comes before Dear ImGui, which needs it.
lane_a=(openssl gmp zlib sqlite3)
lane_b=(libsdl2 bullet pugixml imgui)
run_lane() {
    for dep in "$@"; do
        "$here/$dep.sh"
    done
}
run_lane "${lane_a[@]}" &
a=$!
status=0
run_lane "${lane_b[@]}" || status=$?
wait "$a" || status=$?
exit $status
