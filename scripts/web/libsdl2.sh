#!/usr/bin/env bash
# SDL2 for the browser build: its own browser back end (canvas, WebGL, Web Audio, touch),
# static, without threads.
PACKAGE=libsdl2 VERSION=2.26.5+dfsg-1
source "$(dirname "$0")/common.sh"
zh_dep_begin
zh_step emcmake cmake -S "$SRC" -B "$WORK/build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF -DSDL2_DISABLE_SDL2MAIN=ON
zh_step cmake --build "$WORK/build" -j"$ZH_WEB_JOBS"
zh_step cmake --install "$WORK/build"
zh_dep_done
