#!/usr/bin/env bash
# Builds the native simulator and runs its main job: a bundled deck in batch mode ("/n"), then
# shows the listing (.OUT) and the messages (.ERR) it wrote beside its copy of the deck.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target voltrax4
deck=${1:-examples/divider.cir}
work=build/run-main
mkdir -p "$work"
cp "$deck" "$work/"
name=$(basename "$deck")
status=0
(cd "$work" && ../voltrax4 /n "$name") || status=$?
base="$work/${name%.*}"
echo "== ${base}.OUT"
cat "${base}.OUT"
echo "== ${base}.ERR"
cat "${base}.ERR"
exit "$status"
