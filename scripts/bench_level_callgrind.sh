#!/usr/bin/env bash
# bench-level in instructions rather than time, so that the figure holds on a busy machine: callgrind
# counts only the measured frames (bench-level turns collection on around each), and of those the part
# inside the physics library's step (b2World::Step) is the floor. One run per level and phase.
#
#   scripts/bench_level_callgrind.sh [BUILD_DIR] [FRAMES] [bench-level options]   (build, 300)
set -euo pipefail
build=${1:-build}
frames=${2:-300}
shift $(($# > 2 ? 2 : $#))
bench="$build/bin/bench-level"
[ -x "$bench" ] || { echo "$0: no $bench (build first)" >&2; exit 2; }
command -v valgrind >/dev/null || { echo "$0: needs valgrind (scripts/setup.sh installs it)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

levels=("Level 1" "Level 2")
for level in "${levels[@]}"; do
  for phase in rest drag; do
    out="$work/cg.out"
    valgrind --tool=callgrind --callgrind-out-file="$out" --collect-atstart=no \
      "$bench" --level "$level" --phase "$phase" --frames "$frames" --quiet "$@" >/dev/null 2>"$work/log" ||
      { echo "$0: callgrind run failed:" >&2; tail -5 "$work/log" >&2; exit 1; }
    callgrind_annotate --inclusive=yes --threshold=100 "$out" >"$work/annotated" 2>/dev/null
    total=$(sed -n 's/^ *\([0-9,]*\) .*PROGRAM TOTALS.*/\1/p' "$work/annotated" | tr -d ,)
    step=$(grep -m1 ':b2World::Step(' "$work/annotated" | awk '{print $1}' | tr -d ,)
    if [ -z "$total" ] || [ -z "$step" ] || [ "$step" = 0 ]; then
      echo "$0: no counts for $level $phase" >&2
      exit 1
    fi
    awk -v l="$level" -v p="$phase" -v t="$total" -v s="$step" -v f="$frames" 'BEGIN {
      printf "%-8s %-5s frame %10.0f instructions  library step %10.0f  ratio frame/step %5.2f\n",
        l, p, t / f, s / f, t / s }'
  done
done
