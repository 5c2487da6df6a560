#!/usr/bin/env bash
# Whether two builds of the game play the same, byte for byte: the same headless runs (the main menu
# with taps, then Level 1 and Level 2 with the ragdoll dragged about) traced by both, the traces compared.
# An optimisation of the engine must leave every line alone.
#
#   scripts/check_traces.sh BEFORE_BINARY AFTER_BINARY [CONTENT_DIR]
#
# Exit 0 when all traces match; otherwise the first differing line of each run that differs.
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 BEFORE_BINARY AFTER_BINARY [CONTENT_DIR]" >&2
  exit 2
fi
before=$1
after=$2
content=${3:-$(cd "$(dirname "$0")/.." && pwd)/content}
for b in "$before" "$after"; do
  [ -x "$b" ] || { echo "$0: $b is not an executable" >&2; exit 2; }
done
[ -f "$content/build.json" ] || { echo "$0: no build.json in $content" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The ragdoll lies near the middle of the screen when a level opens; the drag picks it up there and
# swings it round in wide circles, lets go, and again.
drag() {
  local start=$1
  python3 - "$start" <<'EOF'
import math, sys
start = int(sys.argv[1])
for round_ in range(4):
    f0 = start + round_ * 140
    print(f"at {f0} pointer down 960 600")
    for t in range(1, 100):
        a = t * 0.12
        print(f"at {f0 + t} pointer move {960 + 240 * math.cos(a) - 240:.1f} {600 - 240 * math.sin(a):.1f}")
    print(f"at {f0 + 100} pointer up")
EOF
}

drag 30 >"$work/level.txt"
{
  echo "at 40 tap GetCarPanel"
  echo "at 80 tap ExitCarsAndBubblesPurchase"
  echo "at 120 tap PlayButton"
  drag 220
} >"$work/menu.txt"

parts="Torso,Head,Neck,ArmL,ArmR,LegL,LegR,Main Camera,GameData,Title/*,Star0,Star5,LooseBox,Rocket,Lift"
runs=(
  "menu|--frames 800 --input $work/menu.txt"
  "level1|--scene Level 1 --frames 600 --input $work/level.txt"
  "level2|--scene Level 2 --frames 600 --input $work/level.txt"
)
status=0
for run in "${runs[@]}"; do
  name=${run%%|*}
  args=${run#*|}
  for side in before after; do
    bin=$before
    [ $side = after ] && bin=$after
    data="$work/data-$name-$side"
    mkdir -p "$data"
    # Word splitting of $args is wanted, but "Level 1" holds a space.
    eval "set -- $(printf '%s' "$args" | sed 's/--scene Level \([0-9]*\)/--scene "Level \1"/')"
    if ! "$bin" --headless --content "$content" --data-dir "$data" --dt 0.0166666666666667 "$@" --trace "$parts" \
      >"$work/$name-$side.trace" 2>"$work/$name-$side.err"; then
      echo "$name: $side failed: $(head -c 300 "$work/$name-$side.err")"
      status=1
    fi
  done
  if [ ! -s "$work/$name-after.trace" ]; then
    echo "$name: no trace"
    status=1
  elif cmp -s "$work/$name-before.trace" "$work/$name-after.trace"; then
    echo "$name: same ($(wc -l <"$work/$name-after.trace") lines)"
  else
    status=1
    # cmp fails when the files differ, which must not end the script here.
    line=$(cmp "$work/$name-before.trace" "$work/$name-after.trace" | sed -n 's/.* line \([0-9]*\).*/\1/p' || true)
    echo "$name: differs from line ${line:-?}"
    echo "  before: $(sed -n "${line:-1}p" "$work/$name-before.trace" | head -c 400)"
    echo "  after:  $(sed -n "${line:-1}p" "$work/$name-after.trace" | head -c 400)"
  fi
done
exit $status
