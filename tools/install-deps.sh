#!/usr/bin/env bash
# Installs the Debian packages the build, the programs and the tests need.
set -euo pipefail
packages=(
  cmake make g++ clang pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev libgl-dev
  libjpeg-dev libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth libxcb1-dev fonts-dejavu-core
  fonts-liberation2 fonts-comic-neue
  clang-format git python3
)
if dpkg -s "${packages[@]}" >/dev/null 2>&1; then
  exit 0
fi
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${packages[@]}"
