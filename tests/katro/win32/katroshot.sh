#!/usr/bin/env bash
# Runs a KATRO probe scenario on a virtual desktop of its own X server, with drive K: mapped to
# a short work folder, and takes the screenshots the probe asks for; they stay in the build
# folder, with the pages it printed into metafiles (played onto bitmaps) as PNGs beside them.
#   katroshot.sh scenario katroprobe.exe katro.exe work-folder png-prefix shot...
set -u
scenario=$1 probe=$2 program=$3 work=$4 png=$5
shift 5
source "$(dirname "$0")/../../win32/xdesktop.sh"

files=$work/files
mkdir -p "$files"
ln -sfn "$files" "$WINEPREFIX/dosdevices/k:"
rm -f "$png"-*.png
timeout 200 wine "$probe" "$scenario" "$program" 'K:\' </dev/null >"$work/probe.log" 2>&1 &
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
for bitmap in "$files"/*.bmp; do
  [ -e "$bitmap" ] && /usr/bin/convert "$bitmap" "$png-$(basename "$bitmap" .bmp).png"
done
[ "$status" -eq 0 ] || { echo "the KATRO checks failed ($status)"; exit 1; }
for name in "$@"; do
  shot=$png-$name.png
  [ -s "$shot" ] || { echo "no screenshot $shot"; exit 1; }
  deviation=$(/usr/bin/convert "$shot" -format '%[fx:standard_deviation]' info:)
  echo "screenshot $shot, standard deviation $deviation"
  awk -v d="$deviation" 'BEGIN { exit !(d > 0.01) }' || { echo "the screenshot $shot is blank"; exit 1; }
done
