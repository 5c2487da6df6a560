#!/usr/bin/env bash
# Runs every benchmark program in BUILD/bin (bench-*). Programs that draw get a virtual display.
set -euo pipefail
build=${1:-build}
status=0
for b in "$build"/bin/bench-*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  case "$(basename "$b")" in
    *sdl*)
      if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
        xvfb-run -a -s "-screen 0 1920x1080x24" "$b" || status=1
      else
        "$b" || status=1
      fi
      ;;
    *) "$b" || status=1 ;;
  esac
done
exit $status
