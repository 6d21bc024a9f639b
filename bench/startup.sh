#!/usr/bin/env bash
# Start-up and memory of Pelvanto.exe against the smallest program of its kind, and what a
# converter click costs the window. Run on demand, not by the tests:
#
#   bench/startup.sh [RUNS]       RUNS: start-ups of each program, at least 10 (default 15)
#
# PELVANTO_EXE=/path/Pelvanto.exe measures that file; otherwise the script builds one
# (Release) in build/bench/cmake. Everything else lands in build/bench: the small
# programs, a Wine prefix of the bench's own, and the X server's and programs' logs.
#
# Start-up: from just before the program is started under Wine until its window is
# mapped on the X screen (map_watch waits for the MapNotify event). Memory: the Windows
# process's peak resident set (VmHWM; under Wine it is a Linux process) one second after
# its window showed, just before it is closed. The prefix's Wine server and desktop stay
# up for the whole run, as on a desktop where Wine is already running. When the script
# builds Pelvanto itself, it also times the stages of the same start in-process
# (startup_stages.cpp), to show where the time goes. Under Wine single start-ups vary a
# great deal, in spells that last several start-ups; besides the ratio of the medians the
# report gives the median of each run's own ratio (both programs start back to back) and
# the ratio of the fastest start-ups.
#
# Processors: under Wine nearly every window operation is a round trip to the Wine
# server, and many are round trips to the X server. On a virtual machine a wake-up from
# one processor to another can take a hundred microseconds and more, and varies with what
# the host is doing; then single start-ups of either program vary from about 70 to 750 ms
# and measure the machine more than the program. So by default the X server, the Wine
# server and desktop, and the programs all run on one processor (the one this script may
# use that has served the fewest device interrupts), where each round trip is a switch on
# that processor, as it costs on a desktop. BENCH_CPUS=all lets the system spread them;
# BENCH_CPUS=LIST pins them to a taskset list of processors.
#
# Clicks: in the same prefix, a stand-in that takes a second to start replaces
# explorer.exe, and another process clicks a converter button (BM_CLICK) and times how
# long the window's click handling takes, how soon the window answers again, and when
# each click's stand-in was created.
set -euo pipefail

runs=${1:-15}
[[ "$runs" =~ ^[0-9]+$ ]] && [ "$runs" -ge 10 ] || { echo "usage: $0 [RUNS >= 10]" >&2; exit 2; }
click_pairs=10
startup_target=1.15  # Pelvanto's median start-up at most this times the minimal program's
memory_target=12     # MiB: Pelvanto's peak resident memory over the minimal program's

# The processor this script may use that has served the fewest device interrupts.
quietest_cpu() {
  local allowed
  allowed=$(taskset -pc $$ | sed 's/.*: //')
  awk -v allowed="$allowed" '
    BEGIN {
      n = split(allowed, ranges, ",")
      for (i = 1; i <= n; ++i) {
        if (split(ranges[i], ends, "-") == 1) ends[2] = ends[1]
        for (c = ends[1]; c <= ends[2]; ++c) may[c] = 1
      }
    }
    NR == 1 { cpus = NF; next }
    $1 ~ /^[0-9]+:$/ { for (c = 0; c < cpus; ++c) count[c] += $(c + 2) }
    END {
      best = -1
      for (c in may) if (best < 0 || count[c] < count[best]) best = c
      print best
    }' /proc/interrupts
}
cpus=${BENCH_CPUS:-$(quietest_cpu)}
if [ "$cpus" = all ]; then
  pin=()
else
  taskset -c "$cpus" true || { echo "bench: BENCH_CPUS=$cpus: not a processor list" >&2; exit 2; }
  pin=(taskset -c "$cpus")
fi

root=$(cd "$(dirname "$0")/.." && pwd)
bench="$root/bench"
out="$root/build/bench"
prefix="$out/wineprefix"
mkdir -p "$out"

# ---- Build ----------------------------------------------------------------------------
echo "bench: building in $out"
gcc -O2 -Wall -Wextra "$bench/map_watch.c" -o "$out/map_watch" -lX11
cross=(i686-w64-mingw32-g++-posix -std=c++20 -O2 -Wall -Wextra -static)
"${cross[@]}" -municode -mwindows "$bench/minimal_window.cpp" -o "$out/minimal_window.exe"
"${cross[@]}" -municode -mwindows -DMINIMAL_STAGES "$bench/minimal_window.cpp" \
  -o "$out/minimal_stages.exe"
"${cross[@]}" -municode -mwindows "$bench/slow_explorer.cpp" -o "$out/slow_explorer.exe"
"${cross[@]}" -municode "$bench/click_probe.cpp" -o "$out/click_probe.exe" -luser32
"${cross[@]}" "$bench/hold_desktop.cpp" -o "$out/hold_desktop.exe"
stages=
if [ -z "${PELVANTO_EXE:-}" ]; then
  cmake -S "$root" -B "$out/cmake" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-mingw32.cmake" >/dev/null
  cmake --build "$out/cmake" --target Pelvanto >/dev/null
  PELVANTO_EXE="$out/cmake/Pelvanto.exe"
  # The same start, timed stage by stage in-process, from the libraries just built.
  "${cross[@]}" -mwindows -DUNICODE -D_UNICODE -DWIN32_LEAN_AND_MEAN -DNOMINMAX \
    -I"$root/formrt/include" -I"$root/formrt/win32" -I"$root/launcher" -I"$root/resources" \
    -I"$out/cmake/launcher" "$bench/startup_stages.cpp" -o "$out/startup_stages.exe" \
    "$out/cmake/launcher/libpelvanto_window.a" "$out/cmake/resources/libpelvanto_pictures.a" \
    "$out/cmake/formrt/libformrt_win32.a" "$out/cmake/formrt/libformrt_core.a" \
    -luser32 -lgdi32
  stages="$out/startup_stages.exe"
fi
[ -f "$PELVANTO_EXE" ] || { echo "bench: no $PELVANTO_EXE" >&2; exit 1; }

# ---- Wine and X ---------------------------------------------------------------------
"$root/tests/wine/prepare-prefix.sh" "$prefix"
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
windows="$prefix/drive_c/windows"
explorers=("$windows/explorer.exe" "$windows/system32/explorer.exe" "$windows/syswow64/explorer.exe")
xvfb_pid=
running_pid=
restore_explorers() {
  local file
  for file in "${explorers[@]}"; do
    [ -f "$file.bench-saved" ] && mv -f "$file.bench-saved" "$file"
  done
  return 0
}
cleanup() {
  set +e  # every step runs, whatever failed before
  [ -n "$running_pid" ] && kill "$running_pid" 2>/dev/null
  exec 7>&-  # the desktop holder reads the end of its input and ends
  wineserver -k 2>/dev/null
  restore_explorers
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -f "$out/hold"
}
trap cleanup EXIT
restore_explorers  # after an interrupted run
wineserver -k 2>/dev/null || true

"${pin[@]}" Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$out/display" >"$out/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$out/display" ] && break; sleep 0.1; done
[ -s "$out/display" ] || { echo "bench: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$out/display")"

# The desktop comes up with the normal overrides and stays up until the end.
rm -f "$out/hold"
mkfifo "$out/hold"
"${pin[@]}" wine "$out/hold_desktop.exe" <"$out/hold" >/dev/null 2>&1 &
exec 7>"$out/hold"

# ---- Start-up and memory ------------------------------------------------------------
# Ends when the process is gone or a zombie (nothing left of its memory).
wait_gone() {
  local pid=$1
  for _ in $(seq 500); do
    [ -e "/proc/$pid" ] && ! grep -q '^State:.*Z' "/proc/$pid/status" 2>/dev/null || return 0
    sleep 0.02
  done
  echo "bench: process $pid did not end" >&2
  return 1
}

# measure TITLE EXE: prints "<milliseconds> <peak resident KiB>"
measure() {
  local title=$1 exe=$2 result pid kib
  result=$("${pin[@]}" "$out/map_watch" "$title" 60 wine "$exe") || { echo "bench: $exe showed no window" >&2; exit 1; }
  pid=${result#* }
  running_pid=$pid
  sleep 1
  kib=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")
  kill "$pid"
  wait_gone "$pid"
  running_pid=
  sleep 0.3  # the desktop and the X server finish with the window before the next start
  echo "${result% *} $kib"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

where=$([ "$cpus" = all ] && echo "on any processor" || echo "all on processor(s) $cpus")
echo "bench: $runs start-ups of each program, alternating, after one of each to warm up; $where"
measure Minimal "$out/minimal_window.exe" >/dev/null
measure Pelvanto "$PELVANTO_EXE" >/dev/null
: >"$out/minimal.txt"
: >"$out/pelvanto.txt"
for run in $(seq "$runs"); do
  if [ $((run % 2)) = 1 ]; then
    measure Minimal "$out/minimal_window.exe" >>"$out/minimal.txt"
    measure Pelvanto "$PELVANTO_EXE" >>"$out/pelvanto.txt"
  else
    measure Pelvanto "$PELVANTO_EXE" >>"$out/pelvanto.txt"
    measure Minimal "$out/minimal_window.exe" >>"$out/minimal.txt"
  fi
done

minimal_ms=$(cut -d' ' -f1 "$out/minimal.txt" | median)
pelvanto_ms=$(cut -d' ' -f1 "$out/pelvanto.txt" | median)
minimal_kib=$(cut -d' ' -f2 "$out/minimal.txt" | median)
pelvanto_kib=$(cut -d' ' -f2 "$out/pelvanto.txt" | median)

# ---- Stages -------------------------------------------------------------------------
# median_by_stage: "<stage>\t<ms>" lines of several runs to one line a stage, in order.
median_by_stage() {
  awk -F'\t' '
    !($1 in n) { order[++stages] = $1 }
    { v[$1, ++n[$1]] = $2 }
    END {
      for (s = 1; s <= stages; ++s) {
        name = order[s]; k = n[name]
        for (i = 1; i <= k; ++i) a[i] = v[name, i]
        for (i = 2; i <= k; ++i) for (j = i; j > 1 && a[j - 1] > a[j]; --j) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
        m = (k % 2) ? a[(k + 1) / 2] : (a[k / 2] + a[k / 2 + 1]) / 2
        printf "  %-52s %7.1f\n", name, m
      }
    }'
}
stage_report=
if [ -n "$stages" ]; then
  : >"$out/stages.txt"
  : >"$out/pictures.txt"
  : >"$out/minimal_stages.txt"
  for _ in 1 2 3 4 5; do
    "${pin[@]}" wine "$stages" | tr -d '\r' >>"$out/stages.txt"
    "${pin[@]}" wine "$stages" pictures | tr -d '\r' >>"$out/pictures.txt"
    "${pin[@]}" wine "$out/minimal_stages.exe" | tr -d '\r' >>"$out/minimal_stages.txt"
  done 2>/dev/null
  stage_report="$(median_by_stage <"$out/stages.txt")
$(median_by_stage <"$out/pictures.txt")
The minimal program's start, timed the same way:
$(median_by_stage <"$out/minimal_stages.txt")"
  rm -f "$out/stages.txt" "$out/pictures.txt" "$out/minimal_stages.txt"
fi

# ---- Clicks ---------------------------------------------------------------------------
for file in "${explorers[@]}"; do
  cp -p "$file" "$file.bench-saved"
  cp "$out/slow_explorer.exe" "$file"
done
rm -rf "$out/clicks"
mkdir "$out/clicks"
result=$(PELVANTO_BENCH_LOG="Z:$out/clicks" WINEDLLOVERRIDES="$WINEDLLOVERRIDES;explorer.exe=n" \
  "${pin[@]}" "$out/map_watch" Pelvanto 60 wine "$PELVANTO_EXE")
running_pid=${result#* }
click_report=$("${pin[@]}" wine "$out/click_probe.exe" "$click_pairs" "Z:$out/clicks" | tr -d '\r')
kill "$running_pid"
wait_gone "$running_pid"
running_pid=
restore_explorers

# ---- Report -----------------------------------------------------------------------------
# Each run starts both programs back to back; the machine has slow spells lasting several
# start-ups, which the two programs of one run mostly share.
pair_ratio=$(paste -d' ' "$out/minimal.txt" "$out/pelvanto.txt" | awk '{ print $3 / $1 }' | median)
# The fastest start-up of each: what each program costs when nothing else gets in the way.
minimal_best=$(cut -d' ' -f1 "$out/minimal.txt" | sort -g | head -n1)
pelvanto_best=$(cut -d' ' -f1 "$out/pelvanto.txt" | sort -g | head -n1)
awk -v m="$minimal_ms" -v p="$pelvanto_ms" -v mk="$minimal_kib" -v pk="$pelvanto_kib" \
    -v pr="$pair_ratio" -v mb="$minimal_best" -v pb="$pelvanto_best" \
    -v st="$startup_target" -v mt="$memory_target" -v runs="$runs" -v where="$where" \
    -v mlist="$(cut -d' ' -f1 "$out/minimal.txt" | tr '\n' ' ')" \
    -v plist="$(cut -d' ' -f1 "$out/pelvanto.txt" | tr '\n' ' ')" '
BEGIN {
  ratio = p / m
  extra = (pk - mk) / 1024
  printf "\nStart-up to window on screen, median of %d, %s (ms):\n", runs, where
  printf "  minimal program  %7.1f   (%s)\n", m, mlist
  printf "  Pelvanto.exe     %7.1f   (%s)\n", p, plist
  printf "  Pelvanto takes %.1f ms more; ratio Pelvanto/minimal %.3f, target at most %.2f: %s\n", p - m, ratio, st,
         ratio <= st ? "MET" : sprintf("MISSED by %.1f%%", (ratio / st - 1) * 100)
  printf "  run by run, the median of the %d runs'"'"' own ratios: %.3f (%s)\n", runs, pr,
         pr <= st ? "within the target" : "over the target"
  printf "  fastest of each: minimal %.1f, Pelvanto %.1f, ratio %.3f (%s)\n", mb, pb, pb / mb,
         pb / mb <= st ? "within the target" : "over the target"
  printf "Peak resident memory, median (MiB):\n"
  printf "  minimal program  %7.2f\n  Pelvanto.exe     %7.2f\n", mk / 1024, pk / 1024
  printf "  Pelvanto over minimal %.2f MiB, target at most %d: %s\n", extra, mt,
         extra <= mt ? "MET" : sprintf("MISSED by %.2f MiB", extra - mt)
}'
if [ -n "$stage_report" ]; then
  echo
  echo "Where Pelvanto's start-up goes, in-process, median of 5 (ms); pictures decoded apart:"
  echo "$stage_report"
fi
echo
echo "A converter click, while the started program takes a second to start:"
grep -v '=' <<<"$click_report" | sed 's/^/  /'
handler_max=$(sed -n 's/^HANDLER_MAX_MS=//p' <<<"$click_report")
awk -v h="$handler_max" 'BEGIN {
  printf "  the window went back to its message loop without waiting for the started program: %s\n",
         h < 1000 ? "YES" : "NO (a click took " h " ms)" }'
