#!/usr/bin/env bash
# Pictures of the real game for review, no display needed. Every screens test (a test whose name
# holds "Screens", see tests/e2e/screens.h) runs once per art language and saves its screens into
# docs/screens/<lang>/, and each language gets a contact sheet, docs/screens/screens-<lang>.png;
# the text test draws every popup of every text table into docs/text/popups-<table>.png. Builds
# the default preset first; the sheets need the asset generator's Python (tools/assetgen/setup.sh).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
jobs=${GRIDORA_JOBS:-4}
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs"
for lang in en kor ja; do
  rm -rf "docs/screens/$lang"
  mkdir -p "docs/screens/$lang"
  GRIDORA_SCREENS_LANG=$lang GRIDORA_SCREENS_DIR=$PWD/docs/screens/$lang \
    ctest --preset default -R Screens -j "$jobs" --output-on-failure >/dev/null
done
rm -rf docs/text
mkdir -p docs/text
GRIDORA_TEXT_SHEETS_DIR=$PWD/docs/text \
  ctest --preset default -R TextTablesTest --output-on-failure >/dev/null
/usr/bin/python3 tools/assetgen/screens.py docs/screens
echo "screens: docs/screens/, popups: docs/text/"
