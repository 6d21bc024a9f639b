#!/usr/bin/env bash
# Builds Pelvanto.exe (build/win32) and the native tests (build/native).
# Extra arguments go to both configurations, e.g. -DPELVANTO_SITE_HOST=www.example.com
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"

cmake -S "$root" -B "$root/build/native" -G Ninja -DCMAKE_BUILD_TYPE=Debug "$@"
cmake --build "$root/build/native"

cmake -S "$root" -B "$root/build/win32" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-mingw32.cmake" "$@"
cmake --build "$root/build/win32"
