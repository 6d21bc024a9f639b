#!/usr/bin/env bash
# Makes a Wine prefix ready for the program and its tests, once: the prefix itself, and
# the Chinese font the window asks for ("宋体", also known as SimSun) mapped to the
# installed WenQuanYi Zen Hei, so that the captions render as characters, not boxes.
set -euo pipefail
prefix=$1
ready="$prefix/.pelvanto-ready"
[ -f "$ready" ] && exit 0

here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$prefix"
exec 9>"$prefix/.prepare.lock"
flock 9
[ -f "$ready" ] && exit 0

export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineboot --init >/dev/null 2>&1
# regedit reads .reg files in UTF-16 with a byte-order mark.
registry=$(mktemp --suffix=.reg)
trap 'rm -f "$registry"' EXIT
iconv -f UTF-8 -t UTF-16 "$here/fonts.reg" >"$registry"
wine regedit /S "$(winepath -w "$registry")" >/dev/null 2>&1
wineserver -w
touch "$ready"
