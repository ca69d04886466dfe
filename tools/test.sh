#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs every test of one preset (default: "default").
# GRIDORA_JOBS limits the parallel jobs (all cores by default).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
preset=${1:-default}
jobs=${GRIDORA_JOBS:-$(nproc)}
tools/setup.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$jobs"
ctest --preset "$preset" -j "$jobs"
