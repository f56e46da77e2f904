#!/usr/bin/env bash
# Sets up the machine, builds the game and runs it: in a window where a display is available,
# otherwise the headless autoplay run. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh release zombie-horde
exe=build/release/app/zombie-horde
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$exe" "$@"
else
  exec "$exe" --headless --autoplay "$@"
fi
