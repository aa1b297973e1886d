#!/usr/bin/env bash
# Installs what the build and the tests need and is missing. Pass "win" to add the
# cross compiler and Wine for the 32-bit Windows build.
set -euo pipefail
want_win=${1:-}

need=()
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
command -v make >/dev/null || need+=(make)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
[ -f /usr/include/gmock/gmock.h ] || need+=(libgmock-dev)
[ -d /usr/src/googletest ] || need+=(googletest)
[ -f /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
# the hardcopy tests render PostScript pages
command -v gs >/dev/null || need+=(ghostscript)
# the fuzz targets: clang with its libFuzzer and sanitizer run-times
command -v clang++ >/dev/null || need+=(clang)
ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-*.a >/dev/null 2>&1 || need+=(libclang-rt-dev)

win=()
if [ "$want_win" = win ]; then
  command -v i686-w64-mingw32-g++-posix >/dev/null || win+=(g++-mingw-w64-i686)
  command -v wine >/dev/null || win+=(wine wine32:i386 wine64 fonts-wine)
  dpkg -s libxrender1:i386 >/dev/null 2>&1 || win+=(xvfb libxrender1:i386 libxcomposite1:i386
    libxcursor1:i386 libxfixes3:i386 libxi6:i386 libxinerama1:i386 libxrandr2:i386 libxxf86vm1:i386)
  command -v Xvfb >/dev/null || win+=(xvfb)
  # screenshots of the Windows program's windows
  [ -x /usr/bin/import ] || win+=(imagemagick)
fi

if [ ${#need[@]} -gt 0 ] || [ ${#win[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  if [ ${#win[@]} -gt 0 ]; then
    dpkg --add-architecture i386
  fi
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${need[@]}" "${win[@]}"
fi
