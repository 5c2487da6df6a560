#!/usr/bin/env bash
# Runs one fuzzer for a number of seconds: fuzz.sh FUZZER SECONDS.
# Each fuzzer starts from its seeds, copied into a temporary corpus: fuzz-nrbf from the reference save
# files, fuzz-scene from the shipped scenes and templates, fuzz-input-script from fuzz/seeds/input,
# fuzz-save-json from fuzz/seeds/save-json (what tugdoll-save dump prints for the reference files).
# A crash, a leak or a time-out fails the run; the input that caused it is kept in fuzz-artifacts/
# beside the fuzzer's bin/ folder.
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

# Copies the regular files among the arguments into the corpus.
seed() {
  local f
  for f in "$@"; do
    if [ -f "$f" ]; then cp "$f" "$work/corpus/"; fi
  done
}

json_dict() {
  cat <<'DICT'
open="{"
close="}"
list="["
end_list="]"
colon=":"
comma=","
true="true"
false="false"
null="null"
huge="1e39"
huger="1e400"
negative="-2147483649"
fraction="0.5"
empty="\"\""
DICT
}

name=$(basename "$fuzzer")
max_len=4096
case "$name" in
  fuzz-nrbf)
    for f in "$root"/tests/fixtures/nrbf/*; do
      case "$f" in *.txt | *.json | *.md) ;; *) seed "$f" ;; esac
    done
    # Words of the format, so that mutations find the record layouts sooner.
    cat >"$work/dict" <<'DICT'
header="\x00\x01\x00\x00\x00\xff\xff\xff\xff\x01\x00\x00\x00\x00\x00\x00\x00"
library="\x0c\x02\x00\x00\x00"
class="\x05\x01\x00\x00\x00"
class_id="\x01\x04\x00\x00\x00\x01\x00\x00\x00"
untyped="\x03\x01\x00\x00\x00"
reference="\x09\x03\x00\x00\x00"
null="\x0a"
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
    ;;
  fuzz-scene)
    seed "$root"/content/scenes/*.json "$root"/content/templates/*.json
    max_len=65536
    {
      json_dict
      for w in objects name tag layer active position rotation scale components children template type \
        enabled; do
        echo "$w=\"\\\"$w\\\"\""
      done
      # The component classes and fields that the shipped content names.
      grep -ho '"[A-Za-z_][A-Za-z0-9_]*":' "$root"/content/scenes/*.json "$root"/content/templates/*.json |
        sort -u | sed 's/:$//' | head -200 | awk '{ gsub(/"/, "\\\""); printf "k%d=\"%s\"\n", NR, $0 }'
      grep -ho '"type": *"[A-Za-z_0-9]*"' "$root"/content/scenes/*.json "$root"/content/templates/*.json |
        sed 's/.*: *//' | sort -u | awk '{ gsub(/"/, "\\\""); printf "t%d=\"%s\"\n", NR, $0 }'
    } >"$work/dict"
    ;;
  fuzz-input-script)
    seed "$root"/fuzz/seeds/input/*
    cat >"$work/dict" <<'DICT'
at="at "
pointer="pointer "
down="down "
move="move "
up="up"
key="key "
touch="touch "
began="began "
moved="moved "
ended="ended "
app="app "
background="background"
foreground="foreground"
comment="#"
newline="\x0a"
huge="99999999999999999999"
DICT
    ;;
  fuzz-save-json)
    seed "$root"/fuzz/seeds/save-json/*.json
    {
      json_dict
      for w in class members CarIndexData StoreManagerData PlayerData PlayerCanvasData Selected Select coins \
        BubbleSliderUpgradeValue BubbleSliderUpgradeValue.bits NaN Infinity -Infinity 0x7fc00001; do
        echo "$w=\"\\\"$w\\\"\""
      done
    } >"$work/dict"
    ;;
  *)
    echo "fuzz.sh: no seeds known for $name (fuzz-nrbf, fuzz-scene, fuzz-input-script, fuzz-save-json)" >&2
    exit 2
    ;;
esac

artifacts="$(cd "$(dirname "$fuzzer")/.." && pwd)/fuzz-artifacts"
mkdir -p "$artifacts"
if ! "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" \
    -dict="$work/dict" -artifact_prefix="$artifacts/$name-" -print_final_stats=1 "$work/corpus"; then
  echo "fuzz.sh: $name failed; the input is in $artifacts" >&2
  exit 1
fi
