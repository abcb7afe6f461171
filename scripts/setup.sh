#!/usr/bin/env bash
# Installs the Debian packages the panel, its tests and the virtual board need,
# skipping those already present.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev libgl-dev
  libgtest-dev
  python3 python3-pyvisa python3-pyvisa-py
  fonts-dejavu-core
  scdoc
  # The held-input test and the screen checks click and type for real on an
  # X server of their own, with a window manager that frames the window and
  # reports the frame (xprop, xwininfo).
  xvfb xauth xdotool openbox x11-utils
  # cpack's Debian package generator runs file(1) on what it packs.
  file
)
# The package checks of .ci/run.
if [[ "${1:-}" == "--package" ]]; then
  packages+=(lintian appstream desktop-file-utils man-db)
fi
if [[ "${1:-}" == "--screenshots" ]]; then
  packages+=(x11-apps imagemagick xterm)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
