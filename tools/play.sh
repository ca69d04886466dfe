#!/usr/bin/env bash
# Installs what is missing, builds the desktop game and starts it; options go to the game
# (gridora --help lists them). GRIDORA_JOBS limits the parallel build jobs (all cores by default).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
if [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null; then
  sudo tools/setup.sh
else
  tools/setup.sh
fi
cmake --preset default >/dev/null
cmake --build --preset default -j "${GRIDORA_JOBS:-$(nproc)}" --target gridora_desktop_app
exec build/default/apps/desktop/gridora "$@"
