#!/usr/bin/env bash
# Checks that every C and C++ file of the repository is laid out as .clang-format says; CI runs it.
#   scripts/check-format.sh          lists the files whose layout differs and fails
#   scripts/check-format.sh --fix    lays them out in place
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
if ! command -v clang-format >/dev/null; then
  echo "clang-format is not installed (scripts/setup.sh installs it)" >&2
  exit 1
fi
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.c' '*.cc' '*.cpp' '*.h')
else
  mapfile -t files < <(find src tests tools bench interpreter -type f \( -name '*.c' -o -name '*.cc' -o -name '*.cpp' -o -name '*.h' \) | sort)
fi
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
# Every file the formatter would change is named in its "code should be clang-formatted" notes.
mapfile -t differ < <(printf '%s\0' "${files[@]}" |
  xargs -0 -n 25 -P "$(nproc)" clang-format --dry-run --Werror 2>&1 |
  sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' | sort -u)
if [ ${#differ[@]} -ne 0 ]; then
  echo "Not laid out as .clang-format says ($(clang-format --version)):"
  printf '  %s\n' "${differ[@]}"
  echo "Run scripts/check-format.sh --fix, or clang-format -i on these files."
  exit 1
fi
echo "Layout checked: ${#files[@]} files as .clang-format says."
