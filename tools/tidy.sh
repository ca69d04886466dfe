#!/usr/bin/env bash
# clang-tidy with the repository's checks over the project's sources, using the default build's
# compile_commands.json (configure the default preset first).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
db=build/default
[ -f "$db/compile_commands.json" ] || cmake --preset default >/dev/null
mapfile -t files < <(git ls-files -- '*.cpp' | grep -v -E '^(assets|tests/fuzz)/')
run-clang-tidy -quiet -p "$db" "${files[@]}" 2>/dev/null | grep -E 'warning:|error:' && exit 1 || exit 0
