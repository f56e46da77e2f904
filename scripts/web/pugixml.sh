#!/usr/bin/env bash
# pugixml for the browser build (static, CMake).
PACKAGE=pugixml VERSION=1.13-0.2
source "$(dirname "$0")/common.sh"
zh_dep_begin
zh_step emcmake cmake -S "$SRC" -B "$WORK/build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" \
    -DBUILD_SHARED_LIBS=OFF -DPUGIXML_BUILD_TESTS=OFF
zh_step cmake --build "$WORK/build" -j"$ZH_WEB_JOBS"
zh_step cmake --install "$WORK/build"
zh_dep_done
