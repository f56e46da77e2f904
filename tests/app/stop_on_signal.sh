#!/bin/sh
# A headless run stopped with SIGTERM ends through the app's quit after the current frame: it
# exits 0, says so, and leaves a readable save (the consent record of a first start).
# Usage: stop_on_signal.sh <zombie-horde> <data-dir>
set -u
exe=$1 data=$2
rm -rf "$data"
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"; rm -rf "$data"' EXIT
# Far more frames than the test waits for: only the signal ends this run. --verbose writes the
# loader's "Waiting for consent" that tells when the boot is done.
"$exe" --headless --verbose --frames 1000000000 --data-dir "$data" --ntp-server 127.0.0.1 >"$out" 2>"$err" &
pid=$!
# Wait until the loader has asked for consent (the boot is done), at most 20 s.
i=0
while ! grep -q "Waiting for consent" "$err" 2>/dev/null; do
  i=$((i + 1))
  [ "$i" -le 200 ] || { echo "the app did not boot" >&2; kill -KILL "$pid"; exit 1; }
  sleep 0.1
done
kill -TERM "$pid"
wait "$pid"
status=$?
cat "$out"
[ "$status" -eq 0 ] || { echo "expected exit code 0 after SIGTERM, got $status" >&2; cat "$err" >&2; exit 1; }
grep -q "stopped by signal 15" "$out" || { echo "the run did not report the signal" >&2; exit 1; }
dump=$("$exe" save dump --data-dir "$data") || { echo "save dump failed" >&2; exit 1; }
echo "$dump"
echo "$dump" | grep -q 'UserConsent: version 1' || { echo "no readable save was left" >&2; exit 1; }
