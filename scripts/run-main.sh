#!/usr/bin/env bash
# Builds the native simulator and runs its main job: a bundled deck in batch mode.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target voltrax4
deck=${1:-examples/rcfilter.cir}
if [ -f "$deck" ]; then
  ./build/voltrax4 -b "$deck"
else
  ./build/voltrax4
fi
