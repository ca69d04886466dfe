#!/usr/bin/env bash
# Installs what is missing, builds the desktop game and starts it; options go to the game
# (gridora --help lists them). GRIDORA_JOBS limits the parallel build jobs (all cores by default).
#
#   tools/play.sh [--with-server] [game options]
#
# --with-server also starts the development game-data server (apps/door-server) on
# 127.0.0.1:33364 with the sample data of apps/door-server/sample, and points the game at it:
# the first start shows a notice and brings a gift, and later starts fetch the more-games list. Its claims are kept in
# build/default/door-server/claims.sqlite, so the gift comes once; delete that file to have it
# again.
#
#   tools/play.sh --online [--redis HOST:PORT] [--windows 1|2] [game options]
#
# Online five in a row. Without --redis a redis-server of its own starts on a free loopback port
# and stops with the script; two windows (players "<user>-1" and "<user>-2", each with its own
# folder under ~/.local/share/gridora-online) play each other, or one with --windows 1.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
mode=game
case "${1:-}" in
  --with-server) mode=server; shift ;;
  --online) mode=online; shift ;;
esac
if [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null; then
  sudo tools/setup.sh
else
  tools/setup.sh
fi
jobs="${GRIDORA_JOBS:-$(nproc)}"
cmake --preset default >/dev/null
game=build/default/apps/desktop/gridora

if [ "$mode" = game ]; then
  cmake --build --preset default -j "$jobs" --target gridora_desktop_app
  exec "$game" "$@"
fi

# --- a development game-data server beside the game ---------------------------------------------
if [ "$mode" = server ]; then
  cmake --build --preset default -j "$jobs" --target gridora_desktop_app door-server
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
  "$game" --door "127.0.0.1:$port" --content "http://127.0.0.1:$port/content" "$@"
  exit
fi

# --- online: a Redis server and one or two windows ---------------------------------------------
cmake --build --preset default -j "$jobs" --target gridora_desktop_app
redis="" windows=2 rest=()
while [ $# -gt 0 ]; do
  case "$1" in
    --redis) redis="$2"; shift 2 ;;
    --windows) windows="$2"; shift 2 ;;
    *) rest+=("$1"); shift ;;
  esac
done
pids=() windows_pids=()
cleanup() {
  for pid in ${pids[@]+"${pids[@]}"}; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  [ -n "${folder:-}" ] && rm -rf "$folder"
}
trap cleanup EXIT INT TERM
if [ -z "$redis" ]; then
  command -v redis-server >/dev/null || { echo "redis-server is not installed" >&2; exit 1; }
  folder=$(mktemp -d)
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  redis-server --port "$port" --bind 127.0.0.1 --save '' --appendonly no --dir "$folder" \
    >"$folder/redis.log" 2>&1 &
  pids+=($!)
  until grep -q "Ready to accept connections" "$folder/redis.log" 2>/dev/null; do
    kill -0 "${pids[0]}" 2>/dev/null || { cat "$folder/redis.log" >&2; exit 1; }
    sleep 0.1
  done
  redis="127.0.0.1:$port"
  echo "game service on redis $redis"
fi
data="${XDG_DATA_HOME:-$HOME/.local/share}/gridora-online"
for n in $(seq 1 "$windows"); do
  mkdir -p "$data/$n"
  "$game" --redis "$redis" --player "${USER:-player}-$n" --writable "$data/$n" \
    ${rest[@]+"${rest[@]}"} &
  windows_pids+=($!)
done
# Ends when the last window has closed; the server goes with the script.
wait "${windows_pids[@]}" || true
