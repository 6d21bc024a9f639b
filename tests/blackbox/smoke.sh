#!/usr/bin/env bash
# Pelvanto.exe starts, shows its window centred on the screen with the Chinese captions
# drawn as characters (not as empty boxes), and ends with exit code 0 when its window is
# asked to close. Its tool tips, which it makes once the window shows, are there.
# smoke.sh PREFIX PELVANTO_EXE CLOSE_WINDOW_EXE TOOL_TIPS_EXE WORK_FOLDER
set -euo pipefail
source "$(dirname "$0")/common.sh"
prefix=$1 program=$2 close_window=$3 tool_tips=$4 work=$5
mkdir -p "$work"
screenshot="$work/screen.png"
rm -f "$work"/*.png

step "start"
start_pelvanto "$prefix" "$program"
wait_for_window 60
echo "client area at $client_x,$client_y"

step "centred on the screen"
read -r screen_width screen_height < <(xdotool getdisplaygeometry)
# Wine's dialog frame: 3 pixels at the sides and the bottom, 22 above the client area.
outer_width=$((CLIENT_WIDTH + 6)) outer_height=$((CLIENT_HEIGHT + 25))
outer_left=$((client_x - 3)) outer_top=$((client_y - 22))
# Twice the distance from the centred place, so that half pixels stay whole: at most 1 pixel.
off_x=$((2 * outer_left - (screen_width - outer_width)))
off_y=$((2 * outer_top - (screen_height - outer_height)))
if ((off_x < -2 || off_x > 2 || off_y < -2 || off_y > 2)); then
  half() { echo "$(($1 / 2))$( (($1 % 2)) && echo .5)"; }
  fail "the ${outer_width}x${outer_height} window is at $outer_left,$outer_top; centred on the" \
    "${screen_width}x${screen_height} screen it would be at" \
    "$(half $((screen_width - outer_width))),$(half $((screen_height - outer_height))) (± 1 pixel)"
fi

step "drawing (screenshot: $screenshot)"
pixel() {
  convert "$screenshot" -format "%[pixel:p{$((client_x + $1)),$((client_y + $2))}]" info:
}
# The inside of a button, without its border: the caption is all that is dark there.
caption() {
  local left top width height
  read -r left top width height <<<"${CONTROL[$1]}"
  local area="$((width - 8))x$((height - 8))+$((client_x + left + 4))+$((client_y + top + 4))"
  convert "$screenshot" -crop "$area" +repage "$work/$1.png"
}
dark_pixels() {
  convert "$work/$1.png" -colorspace gray -threshold 50% -negate \
    -format '%[fx:round(mean*w*h)]' info:
}
# Takes a screenshot and says what is wrong with the drawing, if anything.
drawing_problem() {
  local background check name least dark other differ
  import -window root "$screenshot"
  # A point of the form's own background between the buttons and the banner: light blue.
  background=$(pixel 216 4)
  if [ "$background" != "srgb(192,192,255)" ]; then
    echo "the form's background at client point 216,4 is $background, expected srgb(192,192,255)"
    return
  fi
  # Five characters each (功率换算器, 面积换算器, 重量换算器) and two (退出): drawn characters
  # darken a good part of the area, though far from half of it.
  for check in Command3:100 Command5:100 Command1:100 Command4:40; do
    name=${check%:*} least=${check#*:}
    caption "$name"
    dark=$(dark_pixels "$name")
    if ((dark < least || dark >= 1000)); then
      echo "the caption of $name has $dark dark pixels; drawn characters give $least to 999"
      return
    fi
  done
  # Captions of the same length and font but other first characters must look different:
  # without the font every character would be the same empty box.
  for other in Command5 Command1; do
    differ=$(compare -metric AE "$work/Command3.png" "$work/$other.png" null: 2>&1 || true)
    if ((differ < 40)); then
      echo "the captions of Command3 and $other differ in $differ pixels only: the characters" \
        "are not drawn (the same box for each?)"
      return
    fi
  done
}
# The controls are drawn a moment after the window is shown.
deadline=$((SECONDS + 10))
while true; do
  problem=$(drawing_problem) || problem="cannot take or read the screenshot"
  [ -z "$problem" ] && break
  ((SECONDS < deadline)) || fail "$problem"
  sleep 0.3
done

step "tool tips"
# The seven converters and the banner; the common controls load only for them.
expected_tools=8
deadline=$((SECONDS + 10))
until tools=$("$wine_dir/wine-run.sh" "$prefix" "$tool_tips" Pelvanto "$CLIENT_WIDTH" \
    "$CLIENT_HEIGHT" | tr -d '\r') && [ "$tools" = "tools $expected_tools" ]; do
  ((SECONDS < deadline)) || fail "the window's tool tips hold '${tools:-nothing}'; expected" \
    "tools $expected_tools"
  sleep 0.3
done
echo "$tools"

step "close"
"$wine_dir/wine-run.sh" "$prefix" "$close_window" Pelvanto "$CLIENT_WIDTH" "$CLIENT_HEIGHT" ||
  fail "close_window.exe found no 'Pelvanto' window of ${CLIENT_WIDTH}x${CLIENT_HEIGHT} to close"
wait_for_exit 10 "its window was asked to close"
((exit_code == 0)) || fail "Pelvanto.exe ended with exit code $exit_code after closing; expected 0"
echo "ended with exit code 0"
