#!/usr/bin/env bash
# Runs a scenario of the probe ("windows" by default: "/x tr.ckt") on a virtual desktop of its
# own X server and takes a screenshot once the scenario says it is ready. A copy of the test
# prefix with the X driver keeps its wineserver and its named objects apart from the other tests.
#   screenshot.sh probe.exe voltrax4.exe voltrax4con.exe work-folder shot.png [scenario]
set -u
probe=$1 program=$2 console=$3 work=$4 png=$5 scenario=${6:-windows}
source "$(dirname "$0")/xdesktop.sh"

dos_work="Z:${work//\//\\}"
timeout 300 wine "$probe" "$scenario" "$program" "$console" "$dos_work" </dev/null >"$work/probe.log" 2>&1 &
probe_pid=$!
for _ in $(seq 2400); do
  [ -e "$work/$scenario/ready" ] && break
  kill -0 "$probe_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -e "$work/$scenario/ready" ]; then
  sleep 1  # the last paints
  /usr/bin/import -window root "$png"
fi
mkdir -p "$work/$scenario"
touch "$work/$scenario/done"
wait "$probe_pid"
status=$?
cat "$work/probe.log"
[ "$status" -eq 0 ] || { echo "the window checks failed ($status)"; exit 1; }
[ -s "$png" ] || { echo "no screenshot"; exit 1; }
deviation=$(/usr/bin/convert "$png" -format '%[fx:standard_deviation]' info:)
echo "screenshot $png, standard deviation $deviation"
awk -v d="$deviation" 'BEGIN { exit !(d > 0.01) }' || { echo "the screenshot is blank"; exit 1; }
