#!/usr/bin/env bash
# Checks the naming convention of the README's "Code style" with clang-tidy's
# readability-identifier-naming, as .clang-tidy configures it, over every source the release
# build compiles (and the headers they include). Lists each name that breaks it and fails if any
# does. Needs a configured build/release (scripts/build.sh makes one).
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/release/compile_commands.json ] || { echo "error: configure build/release first (scripts/build.sh)" >&2; exit 2; }
command -v run-clang-tidy >/dev/null 2>&1 || { echo "error: clang-tidy is missing (run scripts/setup.sh)" >&2; exit 2; }
root=$(pwd)
# GCC-only warning flags in the compile commands mean nothing to clang: not a naming matter.
report=$(run-clang-tidy -p build/release -j "$(nproc 2>/dev/null || echo 2)" -quiet \
  -checks='-*,readability-identifier-naming' -extra-arg=-Wno-unknown-warning-option \
  "^$root/(app|bench|framework|game|platform|tests)/" 2>/dev/null |
  sed 's/\x1b\[[0-9;]*m//g' | grep 'warning: .*\[readability-identifier-naming\]' | sed "s#^$root/##" | sort -u || true)
if [ -n "$report" ]; then
  echo "Names that break the naming convention (README, \"Code style\"):" >&2
  echo "$report" >&2
  exit 1
fi
echo "naming: every name follows the convention"
