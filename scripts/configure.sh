#!/usr/bin/env bash
# Configures a preset: scripts/configure.sh <preset> [more cmake arguments].
# The presets build with Ninja; a folder configured earlier with another generator (CMake
# refuses to switch one in place) is configured afresh: its cache and build rules go, the
# sources and other files stay.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:?usage: scripts/configure.sh <preset> [cmake arguments]}
shift
if ! output=$(cmake --preset "$preset" "$@" 2>&1); then
  if grep -q "Does not match the generator used previously" <<<"$output"; then
    echo "configure: the $preset folder was made with another generator; configuring it afresh" >&2
    output=$(cmake --preset "$preset" --fresh "$@" 2>&1) || { echo "$output" >&2; exit 1; }
  else
    echo "$output" >&2
    exit 1
  fi
fi
