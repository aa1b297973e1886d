#!/usr/bin/env bash
# Runs the preference scenario in a copy of the test prefix whose user environment holds
# "VX@@@" (Wine passes no Unix variable with '@' in its name to a program).
#   prefs.sh probe.exe voltrax4.exe voltrax4con.exe work-folder
set -u
probe=$1 program=$2 console=$3 work=$4
source "$(dirname "$0")/ownprefix.sh"
mkdir -p "$work/prefs_dir"
trap 'wineserver -k >/dev/null 2>&1; rm -rf "$prefix"' EXIT
dos_work="Z:${work//\//\\}"
wineserver -p >/dev/null 2>&1
wine reg add 'HKCU\Environment' /v 'VX@@@' /d "$dos_work\\prefs_dir" /f </dev/null >"$work/wine.log" 2>&1
wineserver -k >/dev/null 2>&1
wineserver -w >/dev/null 2>&1
wineserver -p >/dev/null 2>&1
wine wineboot </dev/null >>"$work/wine.log" 2>&1
timeout 110 wine "$probe" prefs "$program" "$console" "$dos_work" </dev/null
