#!/usr/bin/env bash
# OpenSSL's libcrypto for the browser build: generic 32-bit C, no assembly, no threads, static.
PACKAGE=openssl VERSION=3.0.17-1~deb12u2
source "$(dirname "$0")/common.sh"
zh_dep_begin
cd "$SRC"
zh_step emconfigure ./Configure linux-generic32 no-asm no-threads no-shared no-dso no-engine no-afalgeng \
    no-ui-console no-tests no-sock --prefix="$PREFIX"
# Under emconfigure the compiler already is emcc; the cross prefix would name it twice.
zh_step emmake make -j"$ZH_WEB_JOBS" CROSS_COMPILE= build_generated
zh_step emmake make -j"$ZH_WEB_JOBS" CROSS_COMPILE= libcrypto.a
cp libcrypto.a "$PREFIX/lib/"
cp -r include/openssl "$PREFIX/include/"
zh_dep_done
