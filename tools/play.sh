#!/usr/bin/env bash
# Installs what is missing, builds the desktop game and starts it; options go to the game
# (gridora --help lists them).
#
# tools/play.sh --online [--redis HOST:PORT] [--windows 1|2] [options]: online five in a row.
# Without --redis a redis-server of its own starts on a free loopback port and stops with the
# script; two windows (players "<user>-1" and "<user>-2", each with its own folder under
# ~/.local/share/gridora-online) play each other, or one with --windows 1.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
if [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null; then
  sudo tools/setup.sh
else
  tools/setup.sh
fi
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target gridora_desktop_app
game=build/default/apps/desktop/gridora

# --- online: a Redis server and one or two windows ---------------------------------------------
if [ "${1:-}" = "--online" ]; then
  shift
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
  exit 0
fi

exec "$game" "$@"
