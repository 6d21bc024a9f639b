#!/usr/bin/env bash
# Pelvanto.exe on a screen of its own size, from outside: Form_Load centres the window, so
# the window overhangs a screen smaller than itself equally on both sides (nothing is
# clamped), and sits in the middle of a large one.
#   screen_centring_test.sh PREFIX PELVANTO_EXE WIDTH HEIGHT
# The prefix must be one that nothing else uses meanwhile: its Wine server is stopped
# before and after, since a running server keeps the display it started on.
set -euo pipefail
prefix=$1
program=$2
width=$3
height=$4
here=$(cd "$(dirname "$0")" && pwd)

# At 96 dots per inch the client area is 409 x 235 pixels inside a frame of 3 pixels at
# the sides and the bottom and 22 above: 415 x 260 outside.
outer_width=415
outer_height=260

export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
work=$(mktemp -d)
xvfb_pid=
program_pid=
cleanup() {
  set +e  # every step runs, whatever failed before
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
  wineserver -k 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$here/../wine/prepare-prefix.sh" "$prefix"
wineserver -k 2>/dev/null || true

# An X server of the wanted size on a display number that it picks itself.
Xvfb -displayfd 3 -screen 0 "${width}x${height}x24" -nolisten tcp 3>"$work/display" \
  >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb gave no display number within 10 s"
export DISPLAY=":$(head -n1 "$work/display")"
screen=$(xdpyinfo | awk '/dimensions:/ {print $2}')
[ "$screen" = "${width}x${height}" ] || fail "the X screen is $screen, not ${width}x${height}"

wine "$program" >"$work/program.log" 2>&1 &
program_pid=$!
window=
for _ in $(seq 600); do
  window=$(xdotool search --onlyvisible --name '^Pelvanto$' 2>/dev/null | head -n1) || true
  [ -n "$window" ] && break
  kill -0 "$program_pid" 2>/dev/null || fail "Pelvanto.exe ended before its window showed"
  sleep 0.1
done
[ -n "$window" ] || fail "no visible window named Pelvanto within 60 s"
sleep 0.5  # Form_Load moves the window before it shows; let the X server settle

eval "$(xdotool getwindowgeometry --shell "$window")"  # X, Y, WIDTH, HEIGHT of the client area
echo "screen ${width}x${height}: client area at $X,$Y, ${WIDTH}x${HEIGHT}"
near() { awk -v a="$1" -v b="$2" 'BEGIN { d = a - b; exit !(d <= 1 && d >= -1) }'; }
centre() { awk -v s="$1" -v w="$2" -v edge="$3" 'BEGIN { printf "%.1f", (s - w) / 2 + edge }'; }

# Windows and Wine cut a new window down to the largest size a user could drag it to
# (about the screen's size); the runtime keeps the window's own size, even when it is
# larger than the screen.
[ "$WIDTH" = 409 ] && [ "$HEIGHT" = 235 ] ||
  fail "client area ${WIDTH}x${HEIGHT}, expected 409x235 (the window was shrunk)"

expected_x=$(centre "$width" "$outer_width" 3)
expected_y=$(centre "$height" "$outer_height" 22)
status=0
near "$X" "$expected_x" ||
  { echo "FAIL: client area left edge at $X, expected $expected_x within a pixel" >&2; status=1; }
near "$Y" "$expected_y" ||
  { echo "FAIL: client area top edge at $Y, expected $expected_y within a pixel" >&2; status=1; }
[ "$status" = 0 ] || exit 1
