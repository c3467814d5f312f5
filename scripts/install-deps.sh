#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Quillomar need,
# skipping the ones already there. Run as root or with sudo available.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  libsdl1.2-compat-dev libsdl-mixer1.2-dev libsdl-ttf2.0-dev
  libpng-dev zlib1g-dev libcairo2-dev libfreetype-dev fonts-dejavu-core
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth sox
  xdotool openbox
  pulseaudio pulseaudio-utils
  desktop-file-utils appstream man-db lintian dpkg-dev
  openbox xdotool wmctrl imagemagick
  clang libclang-rt-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "installing: ${missing[*]}" >&2
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
