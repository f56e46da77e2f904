#!/usr/bin/env bash
# zlib for the browser build: the static library and its headers.
PACKAGE=zlib VERSION=1:1.2.13.dfsg-1
source "$(dirname "$0")/common.sh"
zh_dep_begin
cd "$SRC"
zh_step env CHOST=wasm32 emconfigure ./configure --static --prefix="$PREFIX"
zh_step emmake make -j"$ZH_WEB_JOBS" libz.a
cp libz.a "$PREFIX/lib/"
cp zlib.h zconf.h "$PREFIX/include/"
zh_dep_done
