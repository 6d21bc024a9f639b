#!/usr/bin/env bash
# Sets up, builds and runs Pelvanto.exe under Wine: on this desktop's display, or on a
# virtual screen when there is none (a screenshot of it is then left in build/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" "$@"

run="$root/tests/wine/wine-run.sh $root/build/win32/wineprefix $root/build/win32/Pelvanto.exe"
if [ -n "${DISPLAY:-}" ]; then
  exec $run
fi
echo "run: no display; running on a virtual screen for a few seconds"
xvfb-run -a -s "-screen 0 1024x768x24" bash -c "
  $run & sleep 8
  import -window root '$root/build/pelvanto-screen.png' && echo 'run: screenshot in build/pelvanto-screen.png'
  WINEPREFIX='$root/build/win32/wineprefix' wineserver -k"
