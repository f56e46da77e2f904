#!/usr/bin/env bash
# GoogleTest for running the desktop's unit tests as WebAssembly under Node.js (the browser
# build's compatibility layer is checked by the same tests as the desktop code).
PACKAGE=googletest VERSION=1.12.1-0.2
source "$(dirname "$0")/common.sh"
zh_dep_begin
zh_step emcmake cmake -S "$SRC" -B "$WORK/build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" \
    -DBUILD_SHARED_LIBS=OFF -Dgtest_disable_pthreads=ON -DCMAKE_CXX_FLAGS="-fwasm-exceptions"
zh_step cmake --build "$WORK/build" -j"$ZH_WEB_JOBS"
zh_step cmake --install "$WORK/build"
zh_dep_done
