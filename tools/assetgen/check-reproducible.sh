#!/usr/bin/env bash
# Runs the generator twice into scratch folders and checks that both runs, and the committed
# assets/ and docs/contact-sheets/, are byte-identical.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for run in 1 2; do
  /usr/bin/python3 "$here/generate.py" --out "$scratch/assets$run" --sheets "$scratch/sheets$run"
done
diff -r "$scratch/assets1" "$scratch/assets2"
diff -r "$scratch/sheets1" "$scratch/sheets2"
echo "two runs: identical"
diff -r "$root/assets" "$scratch/assets1"
diff -r "$root/docs/contact-sheets" "$scratch/sheets1"
echo "committed assets: up to date"
