#!/usr/bin/env bash
# Runs a scenario of the probe on a virtual desktop of its own X server and takes a screenshot
# while the scenario holds its windows open (between its "ready" and "done" files); the shot must
# not be blank. VX_SHOT_SECONDS bounds the scenario (100 s unless set). A shot named "-" takes
# none: the scenario only needs the desktop (real keyboard state and captions).
#   dialogshot.sh scenario probe.exe voltrax4.exe voltrax4con.exe work-folder shot.png
set -u
scenario=$1 probe=$2 program=$3 console=$4 work=$5 png=$6
limit=${VX_SHOT_SECONDS:-100}
source "$(dirname "$0")/xdesktop.sh"

dos_work="Z:${work//\//\\}"
timeout "$limit" wine "$probe" "$scenario" "$program" "$console" "$dos_work" </dev/null >"$work/probe.log" 2>&1 &
probe_pid=$!
for _ in $(seq $((limit * 8))); do
  [ -e "$work/$scenario/ready" ] && break
  kill -0 "$probe_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -e "$work/$scenario/ready" ] && [ "$png" != - ]; then
  sleep 1  # the last paints
  /usr/bin/import -window root "$png"
fi
mkdir -p "$work/$scenario"
touch "$work/$scenario/done"
wait "$probe_pid"
status=$?
cat "$work/probe.log"
[ "$status" -eq 0 ] || { echo "the window checks failed ($status)"; exit 1; }
[ "$png" = - ] && exit 0
[ -s "$png" ] || { echo "no screenshot"; exit 1; }
deviation=$(/usr/bin/convert "$png" -format '%[fx:standard_deviation]' info:)
echo "screenshot $png, standard deviation $deviation"
awk -v d="$deviation" 'BEGIN { exit !(d > 0.01) }' || { echo "the screenshot is blank"; exit 1; }
