#!/usr/bin/env bash
# SQLite for the browser build. Debian ships the full source tree: its amalgamation (sqlite3.c)
# is generated with host tools (C compiler and tclsh), then compiled for WebAssembly.
# No threads in the page, and no write-ahead log: the log needs shared memory between
# connections, which the browser's file system does not give; the rollback journal is as durable.
PACKAGE=sqlite3 VERSION=3.40.1-2+deb12u2
source "$(dirname "$0")/common.sh"
zh_dep_begin
mkdir -p "$WORK/gen"
(cd "$WORK/gen" && "$SRC/configure" --disable-tcl --disable-readline >/dev/null && make -j"$ZH_WEB_JOBS" sqlite3.c >/dev/null)
emcc -O2 -c "$WORK/gen/sqlite3.c" -o "$WORK/sqlite3.o" \
    -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_WAL=1 -DSQLITE_OMIT_LOAD_EXTENSION=1 -DSQLITE_DQS=0
emar rcs "$PREFIX/lib/libsqlite3.a" "$WORK/sqlite3.o"
cp "$WORK/gen/sqlite3.h" "$WORK/gen/sqlite3ext.h" "$PREFIX/include/"
zh_dep_done
