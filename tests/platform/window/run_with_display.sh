#!/bin/sh
# Runs a command with a display: the current one if there is one, otherwise a private virtual X
# server (Xvfb) sized like a phone held upright. Exits 77 (skipped) when neither is available.
set -u

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$@"
fi

if command -v xvfb-run >/dev/null 2>&1 && command -v xauth >/dev/null 2>&1; then
  # -a picks a free server number, so parallel runs do not collide.
  exec xvfb-run -a -s "-screen 0 540x960x24 -nolisten tcp" "$@"
fi

if command -v Xvfb >/dev/null 2>&1; then
  number=99
  while [ -e "/tmp/.X${number}-lock" ] && [ "$number" -lt 160 ]; do
    number=$((number + 1))
  done
  Xvfb ":${number}" -screen 0 540x960x24 -nolisten tcp >/dev/null 2>&1 &
  server=$!
  trap 'kill "$server" 2>/dev/null' EXIT INT TERM
  tries=0
  while [ ! -e "/tmp/.X11-unix/X${number}" ] && [ "$tries" -lt 50 ]; do
    sleep 0.1
    tries=$((tries + 1))
  done
  DISPLAY=":${number}" "$@"
  exit $?
fi

echo "no display and no Xvfb: skipping the windowed test" >&2
exit 77
