#!/usr/bin/env bash
# Runs "/x tr.ckt" on a virtual desktop of its own X server and takes a screenshot after the
# batch run. A copy of the test prefix with the X driver keeps its wineserver and its named
# objects apart from the other tests.
#   screenshot.sh probe.exe voltrax4.exe voltrax4con.exe work-folder shot.png
set -u
probe=$1 program=$2 console=$3 work=$4 png=$5
if ! command -v Xvfb >/dev/null || [ ! -x /usr/bin/import ] || [ ! -x /usr/bin/convert ]; then
  echo "Xvfb or ImageMagick is missing (scripts/setup.sh win installs them)"
  exit 77
fi
source_prefix=${WINEPREFIX:?the tests run in a Wine prefix}
rm -rf "$work"
mkdir -p "$work"
prefix=$work/prefix
cp -a "$source_prefix" "$prefix"
export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
xvfb=
cleanup() {
  WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$prefix"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=:$(head -n1 "$work/display")

# the copy gets the X driver and a virtual desktop, so captions and exit codes are real
wineserver -p >/dev/null 2>&1
{
  wine reg delete 'HKCU\Software\Wine\Drivers' /v Graphics /f
  wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f
  wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f
} </dev/null >"$work/wine.log" 2>&1
wineserver -k >/dev/null 2>&1
wineserver -w >/dev/null 2>&1
wineserver -p >/dev/null 2>&1
wine wineboot </dev/null >>"$work/wine.log" 2>&1

dos_work="Z:${work//\//\\}"
timeout 100 wine "$probe" windows "$program" "$console" "$dos_work" </dev/null >"$work/probe.log" 2>&1 &
probe_pid=$!
for _ in $(seq 600); do
  [ -e "$work/windows/ready" ] && break
  kill -0 "$probe_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -e "$work/windows/ready" ]; then
  sleep 1  # the last paints
  /usr/bin/import -window root "$png"
fi
mkdir -p "$work/windows"
touch "$work/windows/done"
wait "$probe_pid"
status=$?
cat "$work/probe.log"
[ "$status" -eq 0 ] || { echo "the window checks failed ($status)"; exit 1; }
[ -s "$png" ] || { echo "no screenshot"; exit 1; }
deviation=$(/usr/bin/convert "$png" -format '%[fx:standard_deviation]' info:)
echo "screenshot $png, standard deviation $deviation"
awk -v d="$deviation" 'BEGIN { exit !(d > 0.01) }' || { echo "the screenshot is blank"; exit 1; }
