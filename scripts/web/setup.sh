#!/usr/bin/env bash
# What the browser build needs beyond the desktop's packages: Debian's emscripten, the tools to
# fetch, unpack and generate Debian source packages, and a deb-src entry to fetch them from.
# The entry is made from the machine's own configured Debian sources (the same archive and
# suites), so no mirror is named here.
set -euo pipefail

PACKAGES=(emscripten dpkg-dev tcl python3)

if [ "$(id -u)" -eq 0 ]; then
    SUDO=()
elif command -v sudo >/dev/null 2>&1; then
    SUDO=(sudo)
else
    SUDO=(false)
fi

missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

added_sources=0
if ! grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    # deb822 stanzas of Debian's own archive (they carry its keyring), as deb-src.
    stanzas=""
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        stanzas+=$(awk 'BEGIN { RS=""; ORS="\n\n" }
            /debian-archive-keyring/ && /(^|\n)Types:[^\n]*deb/ { sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$file")
    done
    # One-line entries of /etc/apt/sources.list, as deb-src.
    lines=""
    if [ -f /etc/apt/sources.list ]; then
        lines=$(sed -n 's/^deb \([^#]*debian.*\)$/deb-src \1/p' /etc/apt/sources.list)
    fi
    if [ -z "$stanzas$lines" ]; then
        echo "error: no Debian archive is configured for apt; cannot fetch source packages" >&2
        exit 1
    fi
    echo "Adding deb-src entries made from the configured Debian sources"
    [ -z "$stanzas" ] || printf '%s\n' "$stanzas" | "${SUDO[@]}" tee /etc/apt/sources.list.d/zombie-horde-web-src.sources >/dev/null
    [ -z "$lines" ] || printf '%s\n' "$lines" | "${SUDO[@]}" tee /etc/apt/sources.list.d/zombie-horde-web-src.list >/dev/null
    added_sources=1
fi

if [ ${#missing[@]} -gt 0 ] || [ $added_sources -eq 1 ]; then
    export DEBIAN_FRONTEND=noninteractive
    "${SUDO[@]}" apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing missing packages for the browser build: ${missing[*]}"
    "${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
