#!/usr/bin/env bash
# Sets up the machine, builds the game and runs it: in a window where a display is available,
# otherwise the headless autoplay demo. Extra arguments go to the game.
#
# The demo's bot accepts the consent popup on the player's behalf, so it never plays in the
# player's own data folder: without a display it runs in a temporary one (removed afterwards)
# unless --data-dir is given.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh release zombie-horde
exe=build/release/app/zombie-horde
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$exe" "$@"
fi

data_args=()
case " $* " in
  *" --data-dir "* | *" --data-dir="*) ;;
  *)
    demo_data=$(mktemp -d "${TMPDIR:-/tmp}/zombie-horde-demo.XXXXXX")
    trap 'rm -rf "$demo_data"' EXIT
    data_args=(--data-dir "$demo_data")
    ;;
esac
echo "No display: running the autoplay demo (the bot plays; nothing is saved for you)."
status=0
"$exe" --headless --autoplay "${data_args[@]}" "$@" || status=$?
cat <<'TEXT'

To play yourself, run ./scripts/play.sh on a desktop with a display (or build/release/app/zombie-horde).
Drag to move, lift your finger (or press Space) to strike, Escape pauses; see "Controls" in README.md.
TEXT
exit "$status"
