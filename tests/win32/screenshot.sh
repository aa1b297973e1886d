#!/usr/bin/env bash
# Runs a scenario of the probe ("windows" by default: "/x tr.ckt") on a virtual desktop of its
# own X server and takes a screenshot once the scenario says it is ready; long scenarios such as
# Simulation Control's get the longer wait.
#   screenshot.sh probe.exe voltrax4.exe voltrax4con.exe work-folder shot.png [scenario]
scenario=${6:-windows}
VX_SHOT_SECONDS=300 exec bash "$(dirname "$0")/dialogshot.sh" "$scenario" "$1" "$2" "$3" "$4" "$5"
