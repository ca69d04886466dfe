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
#   tools/play.sh --online [--service HOST:PORT --service-ca FILE] [--windows 1|2] [game options]
#
# Online five in a row. Without --service a redis-server (password, persistence in
# ~/.local/share/gridora-online/server/redis) and a gateway with a development certificate and
# secret made on first use start on free loopback ports and stop with the script; two windows
# side by side (players "<user>-1" and "<user>-2", each with its own folder under
# ~/.local/share/gridora-online) play each other, or one with --windows 1.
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

# --- online: Redis, a gateway and one or two windows --------------------------------------------
cmake --build --preset default -j "$jobs" --target gridora_desktop_app gridora_gateway_app
gateway=build/default/apps/gateway/gridora-gateway
service="" ca="" windows=2 rest=()
while [ $# -gt 0 ]; do
  case "$1" in
    --service) service="$2"; shift 2 ;;
    --service-ca) ca="$2"; shift 2 ;;
    --windows) windows="$2"; shift 2 ;;
    *) rest+=("$1"); shift ;;
  esac
done
data="${XDG_DATA_HOME:-$HOME/.local/share}/gridora-online"
pids=() windows_pids=()
cleanup() {
  for pid in ${pids[@]+"${pids[@]}"}; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT INT TERM
free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
# Waits until the process $1 has written $3 into its log $2.
await_line() {
  for _ in $(seq 200); do
    grep -q "$3" "$2" 2>/dev/null && return 0
    kill -0 "$1" 2>/dev/null || break
    sleep 0.05
  done
  cat "$2" >&2
  exit 1
}
if [ -z "$service" ]; then
  command -v redis-server >/dev/null || { echo "redis-server is not installed" >&2; exit 1; }
  server="$data/server"
  mkdir -p "$server/redis"
  # The certificate the games trust, its key, the token secret and Redis's password: made once.
  "$gateway" --make-dev-files "$server"
  conf="$server/redis.conf"
  (umask 077; printf 'requirepass %s\n' "$(cat "$server/redis-password")" >"$conf")
  redis_port=$(free_port)
  redis-server "$conf" --port "$redis_port" --bind 127.0.0.1 --dir "$server/redis" \
    --appendonly yes --appendfsync everysec --save '' >"$server/redis.log" 2>&1 &
  pids+=($!)
  await_line "${pids[-1]}" "$server/redis.log" "Ready to accept connections"
  "$gateway" --cert "$server/gateway-cert.pem" --key "$server/gateway-key.pem" \
    --secret-file "$server/gateway-secret" --redis "127.0.0.1:$redis_port" \
    --redis-password-file "$server/redis-password" --listen 127.0.0.1:0 \
    >"$server/gateway.log" 2>&1 &
  pids+=($!)
  await_line "${pids[-1]}" "$server/gateway.log" "^listening "
  service=$(sed -n 's/^listening //p' "$server/gateway.log" | head -n 1)
  ca="$server/gateway-cert.pem"
  echo "game service: gateway $service, Redis 127.0.0.1:$redis_port (data in $server/redis)"
fi
[ -n "$ca" ] || { echo "--service needs --service-ca FILE: the authority the gateway's certificate is signed by" >&2; exit 1; }
# Side by side: the second window starts right of where the first one can reach.
screen_width=""
if command -v xrandr >/dev/null; then
  screen_width=$(xrandr --current 2>/dev/null | sed -n 's/.* current \([0-9]*\) x.*/\1/p' | head -n 1 || true)
fi
step=$(( ${screen_width:-1280} / windows ))
for n in $(seq 1 "$windows"); do
  mkdir -p "$data/$n"
  "$game" --service "$service" --service-ca "$ca" --player "${USER:-player}-$n" \
    --writable "$data/$n" --window-at "$(( (n - 1) * step + 20 )),40" \
    ${rest[@]+"${rest[@]}"} &
  windows_pids+=($!)
done
# Ends when the last window has closed; the server and the gateway go with the script.
wait "${windows_pids[@]}" || true
