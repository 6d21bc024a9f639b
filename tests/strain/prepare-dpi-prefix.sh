#!/usr/bin/env bash
# Makes a Wine prefix whose screen has the given dots per inch, once:
# prepare-dpi-prefix.sh PREFIX DPI
set -euo pipefail
prefix=$1
dpi=$2
ready="$prefix/.strain-dpi-$dpi"
[ -f "$ready" ] && exit 0

"$(dirname "$0")/../wine/prepare-prefix.sh" "$prefix"
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
wineserver -w  # the registry reaches the disk when the server ends
grep -qi "\"LogPixels\"=dword:$(printf '%08x' "$dpi")" "$prefix/user.reg" || {
  echo "prepare-dpi-prefix: LogPixels=$dpi is not in $prefix/user.reg" >&2
  exit 1
}
rm -f "$prefix"/.strain-dpi-*
touch "$ready"
