#!/usr/bin/env bash
# Builds every configuration and runs every test: native, native under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the 32-bit Windows cross build under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)
bash scripts/setup.sh win

echo "== native"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build -j"$jobs" --output-on-failure

echo "== sanitizers"
cmake -S . -B build-san -DCMAKE_BUILD_TYPE=Debug -DVX_SANITIZE=ON -DVX_BENCH=OFF >/dev/null
cmake --build build-san -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-san -j"$jobs" --output-on-failure

echo "== windows (wine)"
cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw32.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DVX_BENCH=OFF >/dev/null
export WINEPREFIX=$root/build-win/.wine WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -i >/dev/null 2>&1 </dev/null || true
  wineserver -w || true
  # the caption buttons are drawn with Marlett: without the fonts they show as letters
  cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
  wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1 </dev/null || true
  wineserver -w || true
fi
# Start the server first so that ctest does not wait on Wine's helpers holding its pipe.
wineserver -p
wine wineboot </dev/null >/dev/null 2>&1 || true
trap 'wineserver -k || true' EXIT
cmake --build build-win -j"$jobs"
# one at a time: parallel Wine processes on one prefix are not reliable
ctest --test-dir build-win --output-on-failure --timeout 120
