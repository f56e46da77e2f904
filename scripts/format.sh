#!/usr/bin/env bash
# Formats the tree's C++ sources by its .clang-format (Debian's clang-format).
#
# Usage: scripts/format.sh            rewrite every file that differs
#        scripts/format.sh --check    change nothing; list the files that differ and fail if any do
set -euo pipefail
cd "$(dirname "$0")/.."

check=0
case "${1:-}" in
  --check) check=1 ;;
  "") ;;
  *) echo "usage: scripts/format.sh [--check]" >&2; exit 2 ;;
esac

command -v clang-format >/dev/null 2>&1 || { echo "error: clang-format is missing (run scripts/setup.sh)" >&2; exit 2; }

mapfile -t files < <(git ls-files '*.cpp' '*.hpp' '*.h')
if [ "$check" -eq 0 ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc 2>/dev/null || echo 2)" -n 32 clang-format -i
  exit 0
fi

drift=$(printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc 2>/dev/null || echo 2)" -n 32 \
  clang-format --dry-run 2>&1 | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | sort -u)
if [ -n "$drift" ]; then
  echo "These files differ from .clang-format (scripts/format.sh rewrites them):" >&2
  echo "$drift" | sed 's/^/  /' >&2
  exit 1
fi
echo "format: $(printf '%s\n' "${files[@]}" | wc -l) files match .clang-format"
