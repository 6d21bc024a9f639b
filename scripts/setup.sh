#!/usr/bin/env bash
# Installs everything the build and the tests need on a fresh Debian 12 machine (run as root).
# Quick when everything is already there: it only calls apt-get for what is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ python3
  g++-mingw-w64-i686-posix binutils-mingw-w64-i686
  googletest libgtest-dev
  wine wine32:i386 wine64
  xvfb xauth xdotool x11-utils imagemagick
  libx11-dev
  fonts-wqy-zenhei
)

sudo_if_needed() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing_packages() {
  local pkg
  for pkg in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || echo "$pkg"
  done
}

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  sudo_if_needed dpkg --add-architecture i386
  added_architecture=1
fi

mapfile -t missing < <(missing_packages)
if [ "${#missing[@]}" -gt 0 ] || [ -n "${added_architecture:-}" ]; then
  echo "setup: installing ${missing[*]:-nothing new (i386 architecture added)}"
  sudo_if_needed apt-get update -q
  if [ "${#missing[@]}" -gt 0 ]; then
    DEBIAN_FRONTEND=noninteractive sudo_if_needed apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi
fi
echo "setup: all build and test packages are installed"
