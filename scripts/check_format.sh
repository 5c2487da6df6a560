#!/usr/bin/env bash
# Every C++ file of ours is formatted as .clang-format says, by the pinned clang-format major version
# (versions format differently). `--fix` formats them instead of checking.
set -euo pipefail
cd "$(dirname "$0")/.."
want=14
fmt=$(command -v "clang-format-$want" || command -v clang-format || true)
if [ -z "$fmt" ]; then
  echo "check_format: clang-format $want is not installed (scripts/setup.sh installs it)" >&2
  exit 1
fi
have=$("$fmt" --version | sed -E 's/.*version ([0-9]+)\..*/\1/')
if [ "$have" != "$want" ]; then
  echo "check_format: $fmt is version $have; the project's format is pinned to clang-format $want" >&2
  exit 1
fi
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
  "$fmt" -i "${files[@]}"
  exit 0
fi
report=$(mktemp)
trap 'rm -f "$report"' EXIT
if ! "$fmt" --dry-run --Werror "${files[@]}" 2>"$report"; then
  grep -E '^[^ ].*: (error|warning):' "$report" | sed -E 's/:[0-9]+:[0-9]+: .*//' | sort -u |
    sed 's/^/check_format: not formatted: /' >&2
  echo "check_format: run scripts/check_format.sh --fix" >&2
  exit 1
fi
