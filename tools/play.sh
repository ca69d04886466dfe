#!/usr/bin/env bash
# Installs what is missing, builds the desktop game and starts it; options go to the game
# (gridora --help lists them).
#
#   tools/play.sh [--with-server] [game options]
#
# --with-server also starts the development game-data server (apps/door-server) on
# 127.0.0.1:33364 with the sample data of apps/door-server/sample, and points the game at it:
# the first start shows a notice and brings a gift. Its claims are kept in
# build/default/door-server/claims.sqlite, so the gift comes once; delete that file to have it
# again.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
with_server=0
if [ "${1:-}" = "--with-server" ]; then
  with_server=1
  shift
fi
if [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null; then
  sudo tools/setup.sh
else
  tools/setup.sh
fi
cmake --preset default >/dev/null
if [ "$with_server" -eq 0 ]; then
  cmake --build --preset default -j "$(nproc)" --target gridora_desktop_app
  exec build/default/apps/desktop/gridora "$@"
fi
cmake --build --preset default -j "$(nproc)" --target gridora_desktop_app door-server
mkdir -p build/default/door-server
port=33364
build/default/apps/door-server/door-server --port "$port" \
  --data apps/door-server/sample/door-data.json --content apps/door-server/sample/content \
  --claims build/default/door-server/claims.sqlite >build/default/door-server/log 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  grep -q listening build/default/door-server/log && break
  kill -0 "$server" 2>/dev/null || { cat build/default/door-server/log >&2; exit 1; }
  sleep 0.05
done
build/default/apps/desktop/gridora --door "127.0.0.1:$port" "$@"
