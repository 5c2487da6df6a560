#!/usr/bin/env bash
# Runs a save-file fuzzer for a number of seconds: fuzz.sh FUZZER SECONDS.
# The reference save files are the seeds, in a temporary corpus. A crash, a leak or a time-out fails
# the run; the input that caused it is kept in fuzz-artifacts/ beside the fuzzer's bin/ folder.
set -euo pipefail
usage="usage: fuzz.sh FUZZER SECONDS"
fuzzer=${1:?$usage}
seconds=${2:?$usage}
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ]; then
  echo "fuzz.sh: SECONDS must be a whole number above 0, not '$seconds'" >&2
  exit 2
fi
if [ ! -x "$fuzzer" ]; then
  echo "fuzz.sh: no fuzzer program at $fuzzer (make fuzz builds it)" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir "$work/corpus"
for f in "$root"/tests/fixtures/nrbf/*; do
  [ -f "$f" ] || continue
  case "$f" in
    *.txt | *.json | *.md) ;;
    *) cp "$f" "$work/corpus/" ;;
  esac
done

# Words of the format, so that mutations find the record layouts sooner.
cat >"$work/nrbf.dict" <<'DICT'
header="\x00\x01\x00\x00\x00\xff\xff\xff\xff\x01\x00\x00\x00\x00\x00\x00\x00"
library="\x0c\x02\x00\x00\x00"
class="\x05\x01\x00\x00\x00"
class_id="\x01\x04\x00\x00\x00\x01\x00\x00\x00"
untyped="\x03\x01\x00\x00\x00"
reference="\x09\x03\x00\x00\x00"
bools="\x0f\x03\x00\x00\x00\x08\x00\x00\x00\x01"
object_array="\x10\x05\x00\x00\x00\x03\x00\x00\x00"
binary_array="\x07\x05\x00\x00\x00\x00\x01\x00\x00\x00"
typed_int="\x08\x08"
nulls="\x0d\x02"
nulls_long="\x0e\x02\x00\x00\x00"
string="\x06\x07\x00\x00\x00"
end="\x0b"
car="\x0cCarIndexData"
store="\x10StoreManagerData"
player="\x0aPlayerData"
canvas="\x10PlayerCanvasData"
selected="\x08Selected"
select="\x06Select"
DICT

artifacts="$(cd "$(dirname "$fuzzer")/.." && pwd)/fuzz-artifacts"
mkdir -p "$artifacts"
if ! "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
    -dict="$work/nrbf.dict" -artifact_prefix="$artifacts/" -print_final_stats=1 "$work/corpus"; then
  echo "fuzz.sh: $(basename "$fuzzer") failed; the input is in $artifacts" >&2
  exit 1
fi
