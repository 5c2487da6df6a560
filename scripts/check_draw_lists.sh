#!/usr/bin/env bash
# Whether two builds send a window the same draw commands: draw-list-trace of each (the main menu,
# Level 1 and Level 2, 600 frames each, every field of every command written exactly), compared.
# An optimisation of the drawing must leave every byte alone.
#
#   scripts/check_draw_lists.sh BEFORE_BUILD_DIR AFTER_BUILD_DIR [draw-list-trace options]
#
# Exit 0 when the lists match; otherwise the first differing lines.
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 BEFORE_BUILD_DIR AFTER_BUILD_DIR [draw-list-trace options]" >&2
  exit 2
fi
before=$1/bin/draw-list-trace
after=$2/bin/draw-list-trace
shift 2
for b in "$before" "$after"; do
  [ -x "$b" ] || { echo "$0: no $b (build draw-list-trace first)" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$before" "$@" >"$work/before" 2>"$work/before.log" || { echo "$0: $before failed:" >&2; tail -3 "$work/before.log" >&2; exit 1; }
"$after" "$@" >"$work/after" 2>"$work/after.log" || { echo "$0: $after failed:" >&2; tail -3 "$work/after.log" >&2; exit 1; }
if cmp -s "$work/before" "$work/after"; then
  echo "draw lists match: $(grep -c ' frame ' "$work/after") frames, $(grep -vc ' frame ' "$work/after") commands"
  exit 0
fi
echo "draw lists differ:"
diff "$work/before" "$work/after" | head -20
exit 1
