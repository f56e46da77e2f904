#!/usr/bin/env bash
# GMP with its C++ interface for the browser build: portable C (no assembly), static.
PACKAGE=gmp VERSION=2:6.2.1+dfsg1-1.1
source "$(dirname "$0")/common.sh"
zh_dep_begin
cd "$SRC"
# Debian's source leaves out the manual; configure still wants its Makefile template.
mkdir -p doc
[ -f doc/Makefile.in ] || printf 'all:\ninstall:\n.PHONY: all install\n' >doc/Makefile.in
zh_step emconfigure ./configure --host=none --disable-assembly --enable-cxx --disable-shared --enable-static \
    --prefix="$PREFIX"
zh_step emmake make -j"$ZH_WEB_JOBS"
zh_step emmake make install
zh_dep_done
