#!/usr/bin/env bash
# Installs what is missing, builds and starts the console (Vextral), or the
# loader with: ./run.sh Romcaster
set -euo pipefail
cd "$(dirname "$0")"
program="${1:-Vextral}"
case "$program" in
  Vextral|Romcaster) ;;
  *) echo "usage: $0 [Vextral|Romcaster]" >&2; exit 2 ;;
esac
tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target "$program"
# Both programs read and write their files in the working directory.
mkdir -p "run/$program"
cd "run/$program"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: starting $program under Xvfb."
  exec xvfb-run -a "../../build/bin/$program"
fi
exec "../../build/bin/$program"
