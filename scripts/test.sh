#!/usr/bin/env bash
# Sets up the machine, builds everything and runs the whole test suite: the desktop tests
# (CTest; extra arguments go to ctest), then the browser build in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
# The sources match the tree's .clang-format before anything is built.
./scripts/format.sh --check
./scripts/build.sh ci
status=0
# Every name follows the convention of the README's "Code style".
./scripts/naming.sh || status=$?
ctest --preset ci -j "$(nproc 2>/dev/null || echo 2)" "$@" || status=$?

# The browser build: its unit tests under Node.js, then the page in headless Chromium, driven
# through the DevTools protocol by puppeteer-core (which never downloads a browser of its own).
./scripts/web.sh --unit-tests || status=$?
(cd tests/web && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
node tests/web/browser_test.mjs || status=$?
exit $status
