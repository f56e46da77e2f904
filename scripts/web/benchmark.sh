#!/usr/bin/env bash
# Google Benchmark for the browser build's benchmarks (run under Node.js beside the native ones).
# Only the library and no tests; the version is given as Debian's build gives it (no git here).
PACKAGE=benchmark VERSION=1.7.1-1
source "$(dirname "$0")/common.sh"
zh_dep_begin
zh_step emcmake cmake -S "$SRC" -B "$WORK/build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" \
    -DGIT_VERSION=1.7.1 -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF -DBENCHMARK_ENABLE_WERROR=OFF \
    -DBENCHMARK_ENABLE_INSTALL=ON -DBENCHMARK_INSTALL_DOCS=OFF -DBUILD_SHARED_LIBS=OFF \
    -DHAVE_STD_REGEX=ON -DHAVE_POSIX_REGEX=ON -DHAVE_STEADY_CLOCK=ON -DHAVE_THREAD_SAFETY_ATTRIBUTES=OFF
zh_step cmake --build "$WORK/build" -j"$ZH_WEB_JOBS" --target benchmark benchmark_main
zh_step cmake --install "$WORK/build"
zh_dep_done
