#!/usr/bin/env bash
# Tries the game as a packager would: installs the build into a temporary prefix, moves the prefix
# elsewhere and runs the installed game from an unrelated folder, headless for a few frames. With
# --deb it also makes the Debian package and runs the game unpacked from it. With --hide-source the
# source tree's content folder is moved away while the installed games run (and put back after), so
# they cannot fall back on it; nothing else may use the source tree meanwhile.
#   scripts/check_install.sh BUILD_DIR [--deb] [--hide-source]
set -euo pipefail
build=$(cd "$1" && pwd)
shift
deb=no hide=no
for arg in "$@"; do
  case $arg in
    --deb) deb=yes ;;
    --hide-source) hide=yes ;;
    *) echo "check_install: unknown option $arg" >&2; exit 2 ;;
  esac
done
source_content=$(cd "$(dirname "$0")/.." && pwd)/content
tmp=$(mktemp -d)
cleanup() {
  if [ -d "$tmp/source-content" ]; then mv "$tmp/source-content" "$source_content"; fi
  rm -rf "$tmp"
}
trap cleanup EXIT

fail() {
  echo "check_install: $*" >&2
  exit 1
}

# Runs the installed game under PREFIX; its content must be PREFIX's.
try_prefix() {
  local prefix=$1 bin=$1/$2
  local version help
  version=$("$bin/tugdoll" --version) || fail "$bin/tugdoll --version failed"
  [[ $version == "tugdoll "* ]] || fail "tugdoll --version printed '$version'"
  "$bin/tugdoll-save" --version >/dev/null || fail "$bin/tugdoll-save --version failed"
  help=$("$bin/tugdoll" --help)
  grep -qF "[default: $prefix/share/tugdoll/content]" <<<"$help" ||
    fail "the installed game does not take its content from $prefix/share/tugdoll/content"
  mkdir -p "$tmp/elsewhere"
  (cd "$tmp/elsewhere" && "$bin/tugdoll" --headless --frames 30 --data-dir "$tmp/data") ||
    fail "the installed game did not run headless"
  for f in applications/tugdoll.desktop icons/hicolor/scalable/apps/tugdoll.svg metainfo/tugdoll.metainfo.xml \
    man/man6/tugdoll.6 tugdoll/content/fonts/DejaVuSans.ttf; do
    [ -f "$prefix/share/$f" ] || fail "the install has no share/$f"
  done
}

# Everything is installed and packaged first: both read the source tree's content.
cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
mv "$tmp/prefix" "$tmp/moved"
if [ $deb = yes ]; then
  (cd "$build" && cpack -G DEB -B "$tmp/package" >/dev/null 2>&1) || fail "cpack -G DEB failed"
  package=$(ls "$tmp"/package/*.deb)
  dpkg-deb -x "$package" "$tmp/unpacked"
fi
if [ $hide = yes ]; then mv "$source_content" "$tmp/source-content"; fi

try_prefix "$tmp/moved" bin
if [ $deb = yes ]; then
  try_prefix "$tmp/unpacked/usr" bin
  echo "check_install: $(basename "$package") installs a game that runs from anywhere"
fi
