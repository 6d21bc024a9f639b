# Shared steps of the black-box tests: start Pelvanto.exe under Wine, find its main window
# on the X display, click its controls, wait for it to end; clean up on every path.
# Sourced by the test scripts, which run under `set -euo pipefail`.

blackbox_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
wine_dir="$blackbox_dir/../wine"

# The main window's client area and its controls in pixels: the layout's twips / 15.
readonly CLIENT_WIDTH=409 CLIENT_HEIGHT=235
declare -rA CONTROL=(  # left top width height
  [Command3]="16 16 89 33"   [Command7]="120 16 89 33"
  [Command5]="16 64 89 33"   [Command2]="120 64 89 33"
  [Command1]="16 112 89 33"  [Command8]="120 112 89 33"
  [Command6]="16 160 89 33"  [Command4]="120 160 89 33"
  [Picture1]="224 8 177 65"  [Label2]="224 72 177 25"  [Picture2]="320 96 81 129"
  [Label3]="24 200 177 17"   [Label5]="24 216 169 17"
  [Strip]="0 232 409 3"      # the image views' visible part along the bottom edge
)

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
step() { echo "== $*"; }

# The Windows name of a Unix path (Wine maps Z: to the root folder).
windows_path() { echo "Z:${1//\//\\}"; }

# Everything started here is ended on the way out, whatever the way: the background jobs of
# the script (Wine running a program) and, for a test with a prefix of its own, its Wine server.
own_prefix=""
cleanup() {
  local pids tries
  pids=$(jobs -p)
  if [ -n "$own_prefix" ]; then WINEPREFIX=$own_prefix wineserver -k 2>/dev/null || true; fi
  [ -n "$pids" ] || return 0
  # shellcheck disable=SC2086  # one argument per process id
  kill $pids 2>/dev/null || true
  for ((tries = 0; tries < 25; tries++)); do
    [ -n "$(jobs -pr)" ] || return 0
    sleep 0.2
  done
  # shellcheck disable=SC2046
  kill -9 $(jobs -pr) 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 2' INT TERM HUP

# start_pelvanto PREFIX PROGRAM: starts it in the background; sets pelvanto_pid.
# Variables given on the call (WINEDLLOVERRIDES=... start_pelvanto ...) reach Wine.
start_pelvanto() {
  "$wine_dir/wine-run.sh" "$1" "$2" &
  pelvanto_pid=$!
}

# Fails unless Pelvanto.exe is still running; $1 says when.
expect_running() {
  kill -0 "$pelvanto_pid" 2>/dev/null && return 0
  local code=0
  wait "$pelvanto_pid" || code=$?
  fail "Pelvanto.exe ended (exit code $code) $1; it should still be running"
}

# wait_for_window SECONDS: waits for the shown window titled exactly "Pelvanto" whose client
# area is 409x235 (a message box would carry the same title; the window exists, hidden and
# elsewhere, before it is shown); sets client_x, client_y.
wait_for_window() {
  # shellcheck disable=SC2034  # WINDOW and SCREEN come with the geometry and go unused
  local deadline=$((SECONDS + $1)) id seen WINDOW X Y WIDTH HEIGHT SCREEN
  while ((SECONDS < deadline)); do
    expect_running "before its window appeared"
    seen=""
    for id in $(xdotool search --onlyvisible --name '^Pelvanto$' 2>/dev/null || true); do
      eval "$(xdotool getwindowgeometry --shell "$id")"
      if ((WIDTH == CLIENT_WIDTH && HEIGHT == CLIENT_HEIGHT)); then
        client_x=$X client_y=$Y
        return 0
      fi
      seen+=" ${WIDTH}x${HEIGHT} at $X,$Y"
    done
    sleep 0.2
  done
  fail "no window titled 'Pelvanto' with a ${CLIENT_WIDTH}x${CLIENT_HEIGHT} client area" \
    "within $1 s; windows of that title seen:${seen:- none}"
}

# click CONTROL: a left click in the middle of the control.
click() {
  local left top width height
  read -r left top width height <<<"${CONTROL[$1]}"
  xdotool mousemove --sync $((client_x + left + width / 2)) $((client_y + top + height / 2)) \
    click 1
}

# wait_for_exit SECONDS WHAT: waits for Pelvanto.exe to end after WHAT; sets exit_code.
# shellcheck disable=SC2034  # exit_code is for the test scripts
wait_for_exit() {
  local deadline=$((SECONDS + $1))
  while kill -0 "$pelvanto_pid" 2>/dev/null; do
    ((SECONDS < deadline)) || fail "Pelvanto.exe still running $1 s after $2; it should have ended"
    sleep 0.2
  done
  exit_code=0
  wait "$pelvanto_pid" || exit_code=$?
}
