# Sourced by the tests that need a prefix of their own, with $work set: a copy of the test prefix
# in $work/prefix, so that its wineserver, named objects and registry stay apart from the other
# tests. The caller removes it at exit.
source_prefix=${WINEPREFIX:?the tests run in a Wine prefix}
rm -rf "$work"
mkdir -p "$work"
prefix=$work/prefix
cp -a "$source_prefix" "$prefix"
export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
