#!/usr/bin/env bash
# Runs "/x tr.ckt" on a virtual desktop of its own X server and takes a screenshot after the
# batch run (the probe's "windows" scenario).
#   screenshot.sh probe.exe voltrax4.exe voltrax4con.exe work-folder shot.png
exec bash "$(dirname "$0")/dialogshot.sh" windows "$@"
