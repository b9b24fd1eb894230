#!/usr/bin/env bash
# Installs the Debian packages the build, the programs and the tests need,
# and those named as arguments (tools/fuzz.sh names clang's libFuzzer
# runtime). A user who is neither root nor able to use sudo is told which
# are missing and the line that installs them as root, and the run stops.
set -euo pipefail
packages=(
  cmake make g++ clang pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev libgl-dev
  libjpeg-dev libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth libxcb1-dev fonts-dejavu-core
  fonts-liberation2 fonts-comic-neue
  clang-format git python3
  "$@"
)
missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$package")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "Missing Debian packages: ${missing[*]}" >&2
    echo "This user is not root and has no sudo: as root, run" >&2
    echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
    echo "and then this again." >&2
    exit 1
  fi
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${packages[@]}"
