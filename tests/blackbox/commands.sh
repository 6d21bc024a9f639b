#!/usr/bin/env bash
# Each command button starts Explorer with its page's address, minimized with the focus
# (show-window value 2), once per click and in click order; the banner picture opens the
# home page; the labels, the other picture and the strip start nothing; Exit ends the
# program with exit code 0 and leaves the Explorers it started running.
# The test's own prefix has a recording stand-in in place of its explorer.exe files.
# commands.sh PREFIX PELVANTO_EXE STANDIN_EXE HOST WORK_FOLDER
set -euo pipefail
source "$(dirname "$0")/common.sh"
prefix=$1 program=$2 standin=$3 host=$4 work=$5
mkdir -p "$work"
record="$work/record.txt" release="$work/release" answers="$work/answers.txt"
rm -f "$record" "$release" "$answers" "$work/keeper" "$work/expected.txt"
touch "$work/expected.txt"

step "prefix with the Explorer stand-in: $prefix"
own_prefix=$prefix
WINEPREFIX=$prefix wineserver -k 2>/dev/null || true  # a server left over keeps its old display
"$wine_dir/prepare-prefix.sh" "$prefix"
for folder in windows windows/system32 windows/syswow64; do
  cp "$standin" "$prefix/drive_c/$folder/explorer.exe"
done
# Wine's desktop is an explorer.exe too: a long-lived process started with the usual
# settings brings up the built-in one before the program under test asks for the stand-in.
mkfifo "$work/keeper"
"$wine_dir/wine-run.sh" "$prefix" cmd.exe <"$work/keeper" >/dev/null 2>&1 &
# shellcheck disable=SC2034  # held open until the script ends: cmd.exe reads from it
exec {keeper}>"$work/keeper"
desktop_up() {
  local pid
  for pid in $(pgrep -f 'explorer\.exe /desktop' || true); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$prefix" && return 0
  done
  return 1
}
deadline=$((SECONDS + 20))
until desktop_up; do
  ((SECONDS < deadline)) || fail "Wine's desktop did not come up in $prefix within 20 s"
  sleep 0.2
done

step "start"
export PELVANTO_RECORD PELVANTO_RELEASE PELVANTO_ACK
PELVANTO_RECORD=$(windows_path "$record")
PELVANTO_RELEASE=$(windows_path "$release")
PELVANTO_ACK=$(windows_path "$answers")
WINEDLLOVERRIDES="mscoree,mshtml=;explorer.exe=n" start_pelvanto "$prefix" "$program"
wait_for_window 60

lines() { [ -f "$1" ] && wc -l <"$1" || echo 0; }
expect_record() {
  diff -u "$work/expected.txt" "$record" >"$work/difference.txt" 2>&1 ||
    fail "after clicking $1 the record of Explorer starts differs from what was expected" \
      "(- expected, + recorded):"$'\n'"$(cat "$work/difference.txt")"
}

# click_expecting CONTROL [COMMAND_LINE]: clicks the control and checks the record gets the
# one line for Explorer started with COMMAND_LINE and show-window value 2, or no line.
click_expecting() {
  expect_running "before clicking $1"
  [ $# -eq 2 ] && printf '2\t%s\n' "$2" >>"$work/expected.txt"
  click "$1"
  if [ $# -eq 2 ]; then
    local deadline=$((SECONDS + 15))
    while (($(lines "$record") < $(lines "$work/expected.txt") && SECONDS < deadline)); do
      sleep 0.1
    done
  else
    sleep 1.5  # time enough for a wrongly started Explorer to show up in the record
  fi
  expect_record "$1"
}

step "clicks"
site="Explorer /s , http://$host"
click_expecting Command3 "$site/gl.htm"
click_expecting Label2
click_expecting Command7 "$site/wd.htm"
click_expecting Command5 "$site/mj.htm"
click_expecting Label3
click_expecting Command2 "$site/rl.htm"
click_expecting Picture2
click_expecting Command1 "$site/zl.htm"
click_expecting Label5
click_expecting Command8 "$site/cd.htm"
click_expecting Strip
click_expecting Command6 "$site/tj.htm"
click_expecting Picture1 "$site"
click_expecting Command3 "$site/gl.htm"
cat "$record"

step "exit"
started=$(lines "$record")
click Command4
wait_for_exit 10 "clicking Exit"
((exit_code == 0)) || fail "Pelvanto.exe ended with exit code $exit_code after Exit; expected 0"
expect_record Command4
# Every Explorer it started answers the release only if it is still running.
touch "$release"
deadline=$((SECONDS + 10))
while (($(lines "$answers") < started && SECONDS < deadline)); do sleep 0.1; done
answered=$(lines "$answers")
((answered == started)) ||
  fail "$answered of the $started Explorers started were still running after Exit; expected all"
echo "exit code 0; the $started Explorers it started were still running"
