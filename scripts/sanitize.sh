#!/usr/bin/env bash
# Builds everything with the `asan` preset (address and undefined-behaviour sanitizers, debug)
# and runs the whole test suite under it. Any memory error, leak or undefined behaviour fails
# the test it happens in.
#
# Usage: scripts/sanitize.sh [extra ctest arguments, e.g. -R test_faults]
# The build goes to build/asan-all (set ZH_SANITIZE_BUILD_DIR to use another folder), apart from
# the preset's own build/asan, so that this run never collides with a hand-made asan build.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${ZH_SANITIZE_BUILD_DIR:-build/asan-all}
jobs=$(nproc 2>/dev/null || echo 2)
./scripts/configure.sh asan -B "$build"
cmake --build "$build" -j "$jobs"

# Undefined behaviour is fatal already (-fno-sanitize-recover); make every report abort with a
# stack, check leaks at exit, and keep the runtime's own checks strict.
asan_options=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1
export ASAN_OPTIONS=${ASAN_OPTIONS:-$asan_options}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}

if [ $# -gt 0 ]; then
  ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@"
  exit
fi

# The tests that draw in a (virtual) window load the system's OpenGL driver and D-Bus client,
# which keep allocations to the end of the process and are unloaded before the leak check can
# name them. Those tests run with every check but the leak check; all others run with all.
display_tests='^(platform_window_smoke|app_windowed_.*)$'
status=0
ctest --test-dir "$build" --output-on-failure -j "$jobs" -E "$display_tests" || status=$?
ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" \
  ctest --test-dir "$build" --output-on-failure -j "$jobs" -R "$display_tests" || status=$?
exit $status
