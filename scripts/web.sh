#!/usr/bin/env bash
# Builds the game for the browser into build/web/ and serves it.
#
# Usage: scripts/web.sh [--port N] [--host H] [--no-serve] [--bench] [--unit-tests]
#   --port N     port to serve on (default 8080)
#   --host H     address to listen on (default 127.0.0.1, this machine only; 0.0.0.0 lets a phone
#                on the same network open the page, which is then open to that whole network)
#   --no-serve   only build
#   --bench      build, then run the horde frame benchmark (2,000 zombies) as WebAssembly under
#                Node.js and natively, print both and their ratio, and the download size
#   --unit-tests build, then run the desktop's unit tests of the modules whose browser build has
#                its own pieces (formatting, codecs, physics, scenes, storage, saves) as
#                WebAssembly under Node.js
#
# Installs what it needs from Debian (emscripten, the tools to unpack and build source packages),
# adds a deb-src entry made from the machine's own Debian sources when there is none, builds the
# libraries from Debian's source packages once (cached under ~/.cache/zombie-horde-web/), then
# the game with the same CMake tree as the desktop.
set -euo pipefail
cd "$(dirname "$0")/.."

port=8080
host=127.0.0.1
serve=1
bench=0
unit_tests=0
while [ $# -gt 0 ]; do
    case "$1" in
        --port) port=${2:-}; shift 2 || { echo "error: --port needs a number" >&2; exit 2; } ;;
        --host) host=${2:-}; shift 2 || { echo "error: --host needs an address" >&2; exit 2; } ;;
        --no-serve) serve=0; shift ;;
        --bench) bench=1; serve=0; shift ;;
        --unit-tests) unit_tests=1; serve=0; shift ;;
        -h|--help) sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "error: unknown option '$1' (see --help)" >&2; exit 2 ;;
    esac
done
if ! [[ "$port" =~ ^[0-9]+$ ]] || [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
    echo "error: --port must be a number from 1 to 65535, got '$port'" >&2
    exit 2
fi
if ! [[ "$host" =~ ^[0-9A-Za-z.:-]+$ ]]; then
    echo "error: --host must be an address or host name, got '$host'" >&2
    exit 2
fi

./scripts/setup.sh
./scripts/web/setup.sh

./scripts/web/deps.sh

# Debian's emscripten finds its JavaScript modules only through Debian's Node.js folder.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
tree=build/web-build
out=build/web
cache=${ZH_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zombie-horde-web}
tests=OFF
if [ "$unit_tests" -eq 1 ]; then
    ./scripts/web/googletest.sh
    tests=ON
fi
emcmake cmake -S . -B "$tree" -DCMAKE_BUILD_TYPE=Release -DZH_BUILD_TESTS=$tests -DZH_BUILD_BENCH=OFF \
    -DZH_WARNINGS_AS_ERRORS=OFF -DZH_WEB_CACHE="$cache" >/dev/null
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -le 4 ] || jobs=4
cmake --build "$tree" -j "$jobs" --target zombie-horde

rm -rf "$out"
mkdir -p "$out"
cp "$tree"/app/zombie-horde.js "$tree"/app/zombie-horde.wasm "$tree"/app/zombie-horde.data "$out"/
cp web/index.html web/page.js web/page.css web/manifest.webmanifest web/icon.svg web/icon-192.png web/icon-512.png "$out"/
# A new build is a new offline copy: the service worker's version is the build's content.
version=$(cat "$out"/* | sha256sum | cut -c1-16)
sed "s/@BUILD_VERSION@/$version/" web/service-worker.js >"$out"/service-worker.js
size=$(cat "$out"/zombie-horde.wasm "$out"/zombie-horde.js "$out"/zombie-horde.data | gzip -9 | wc -c)
echo "built $out (version $version; .wasm + .js + .data: $((size / 1024)) KiB compressed)"

if [ "$unit_tests" -eq 1 ]; then
    suites=(test_platform_format test_platform_codec test_platform_physics test_platform_scene test_platform_system
            test_framework_serialization)
    cmake --build "$tree" -j "$jobs" --target "${suites[@]}" >/dev/null
    # What a page cannot do at all: start processes (fork), walk its native stack, or keep a
    # write-ahead log beside the store (the browser's store writes its file whole).
    skip='-CrashDuringSave.*:PreferenceStoreTest.AFullDiskFailsTheFlushAndLosesNothingStored:LogTest.FullStackTraceModeAppendsFramesOnlyForItsKind:PreferenceStoreTest.TheAppStoreKeepsTheLogOfADamagedFileWithIt'
    failed=()
    for suite in "${suites[@]}"; do
        program=$(find "$tree/tests" -name "$suite.js" | head -n 1)
        if node --no-experimental-fetch "$program" --gtest_filter="$skip" --gtest_brief=1 >"$tree/$suite.log" 2>&1; then
            echo "web unit tests: $suite passed ($(grep -o '[0-9]* tests\?' "$tree/$suite.log" | tail -n 1))"
        else
            echo "web unit tests: $suite FAILED (see $tree/$suite.log)"
            grep -E '^\[  FAILED  \]' "$tree/$suite.log" | head -n 20 || true
            failed+=("$suite")
        fi
    done
    [ ${#failed[@]} -eq 0 ] || { echo "web unit tests failed: ${failed[*]}" >&2; exit 1; }
fi

if [ "$bench" -eq 1 ]; then
    ./scripts/web/benchmark.sh
    bench_tree=build/web-bench
    emcmake cmake -S . -B "$bench_tree" -DCMAKE_BUILD_TYPE=Release -DZH_BUILD_TESTS=OFF -DZH_BUILD_BENCH=ON \
        -DZH_WARNINGS_AS_ERRORS=OFF -DZH_WEB_CACHE="$cache" >/dev/null
    cmake --build "$bench_tree" -j "$jobs" --target bench_horde >/dev/null
    ./scripts/build.sh release bench_horde >/dev/null
    filter='^BM_HordeFrame/2000/'
    echo "horde frame, 2000 zombies (median of the timed frames):"
    native=$(build/release/bench/horde/bench_horde --benchmark_filter="$filter" --benchmark_format=json |
        python3 -c 'import json,sys; print(json.load(sys.stdin)["benchmarks"][0]["ms_median"])')
    # This emscripten's loader would fetch() the .wasm where Node.js has fetch; it reads files there.
    wasm=$(node --no-experimental-fetch "$bench_tree"/bench/horde/bench_horde.js --benchmark_filter="$filter" \
        --benchmark_format=json |
        python3 -c 'import json,sys; print(json.load(sys.stdin)["benchmarks"][0]["ms_median"])')
    python3 - "$native" "$wasm" "$size" <<'PY'
import sys
native, wasm, size = float(sys.argv[1]), float(sys.argv[2]), int(sys.argv[3])
print(f"  native       {native:8.3f} ms")
print(f"  WebAssembly  {wasm:8.3f} ms (Node.js)")
print(f"  ratio        {wasm / native:8.2f} x   (goal: at most 1.6 x)")
print(f"download: .wasm + .js + .data {size / 1e6:.2f} MB compressed (goal: under 8 MB)")
PY
    exit 0
fi

[ "$serve" -eq 1 ] || exit 0
echo "serving the game at http://$host:$port/ (Ctrl-C stops)"
exec python3 -m http.server "$port" --bind "$host" --directory "$out"
