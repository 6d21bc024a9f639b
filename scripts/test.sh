#!/usr/bin/env bash
# Sets up, builds and runs every test: the native tests, then the Windows tests under
# Wine on a virtual screen of 1024 by 768 pixels.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" "$@"

prefix="$root/build/win32/wineprefix"
stop_wine() { WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true; }
trap stop_wine EXIT
stop_wine  # a Wine server left from an earlier run would keep its old display

ctest --test-dir "$root/build/native" --output-on-failure

# The native tests once more under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S "$root" -B "$root/build/native-sanitized" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS="$sanitizers" -DCMAKE_EXE_LINKER_FLAGS="$sanitizers" "$@"
cmake --build "$root/build/native-sanitized"
ctest --test-dir "$root/build/native-sanitized" --output-on-failure -E "^pictures_"
xvfb-run -a -s "-screen 0 1024x768x24" \
  ctest --test-dir "$root/build/win32" --output-on-failure --timeout 600
