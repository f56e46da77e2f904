# Shared by the browser dependency builds (sourced, not run). Each dependency script sets
# PACKAGE (the Debian source package) and VERSION (pinned), then calls zh_dep_begin, builds
# into "$PREFIX" from the unpacked source in "$SRC", and ends with zh_dep_done.
#
# Results live outside the clone, keyed by package and version, so that every clone, build and
# CI run on the machine reuses them: ${XDG_CACHE_HOME:-~/.cache}/zombie-horde-web/<package>-<version>/
# A finished build holds a `.done` stamp; an unfinished one is started again from scratch.
set -euo pipefail

ZH_WEB_CACHE=${ZH_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zombie-horde-web}
ZH_WEB_JOBS=${ZH_WEB_JOBS:-2}
# Debian's emscripten looks for its JavaScript modules in Debian's own Node.js folder; a node
# from elsewhere on PATH does not search there.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

zh_dep_prefix() {  # <package> <version>: where that build's headers and libraries go
    echo "$ZH_WEB_CACHE/$1-${2//[:~]/_}"
}

zh_dep_begin() {
    PREFIX=$(zh_dep_prefix "$PACKAGE" "$VERSION")
    if [ -f "$PREFIX/.done" ]; then
        echo "web dependency $PACKAGE $VERSION: cached in $PREFIX"
        exit 0
    fi
    echo "web dependency $PACKAGE $VERSION: building into $PREFIX"
    rm -rf "$PREFIX"
    mkdir -p "$PREFIX/include" "$PREFIX/lib"
    WORK=$(mktemp -d "$ZH_WEB_CACHE/.work-$PACKAGE.XXXXXX")
    trap 'rm -rf "$WORK"' EXIT
    zh_fetch_source
}

# Unpacks Debian's source package (with Debian's patches applied) into $WORK and sets SRC.
zh_fetch_source() {
    local downloads="$ZH_WEB_CACHE/sources"
    mkdir -p "$downloads"
    local dsc
    dsc=$(ls "$downloads/${PACKAGE}_${VERSION#*:}.dsc" 2>/dev/null || true)
    if [ -z "$dsc" ]; then
        (cd "$downloads" && apt-get source -qq --download-only "$PACKAGE=$VERSION") || {
            echo "error: cannot fetch Debian's source of $PACKAGE $VERSION (is a deb-src entry configured? scripts/web.sh adds one)" >&2
            exit 1
        }
        dsc="$downloads/${PACKAGE}_${VERSION#*:}.dsc"
    fi
    dpkg-source --no-check -x "$dsc" "$WORK/src" >/dev/null
    SRC="$WORK/src"
}

# Runs one build step with its output in the build's log, shown (the end of it) only on failure.
zh_step() {
    if ! "$@" >>"$WORK/build.log" 2>&1; then
        echo "error: building $PACKAGE $VERSION failed at: $*" >&2
        tail -n 40 "$WORK/build.log" >&2
        exit 1
    fi
}

zh_dep_done() {
    echo "$PACKAGE $VERSION" >"$PREFIX/.done"
    echo "web dependency $PACKAGE $VERSION: done"
}
