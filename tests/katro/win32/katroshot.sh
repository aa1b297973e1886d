#!/usr/bin/env bash
# Runs the KATRO probe on a virtual desktop of its own X server, with drive K: mapped to a short
# work folder, and takes the screenshots the probe asks for; they stay in the build folder.
#   katroshot.sh katroprobe.exe katro.exe work-folder png-prefix
set -u
probe=$1 program=$2 work=$3 png=$4
source "$(dirname "$0")/../../win32/xdesktop.sh"

files=$work/files
mkdir -p "$files"
ln -sfn "$files" "$WINEPREFIX/dosdevices/k:"
rm -f "$png"-*.png
timeout 100 wine "$probe" "$program" 'K:\' </dev/null >"$work/probe.log" 2>&1 &
probe_pid=$!
while kill -0 "$probe_pid" 2>/dev/null; do
  for request in "$files"/shot-*.req; do
    [ -e "$request" ] || continue
    name=$(basename "$request" .req)
    name=${name#shot-}
    /usr/bin/import -window root "$png-$name.png"
    rm -f "$request"
    touch "$files/shot-$name.ok"
  done
  sleep 0.1
done
wait "$probe_pid"
status=$?
cat "$work/probe.log"
[ "$status" -eq 0 ] || { echo "the KATRO checks failed ($status)"; exit 1; }
for name in start directories select converted; do
  shot=$png-$name.png
  [ -s "$shot" ] || { echo "no screenshot $shot"; exit 1; }
  deviation=$(/usr/bin/convert "$shot" -format '%[fx:standard_deviation]' info:)
  echo "screenshot $shot, standard deviation $deviation"
  awk -v d="$deviation" 'BEGIN { exit !(d > 0.01) }' || { echo "the screenshot $shot is blank"; exit 1; }
done
