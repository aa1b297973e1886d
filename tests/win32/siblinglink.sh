#!/usr/bin/env bash
# Runs one sibling-link scenario of vxsibling.exe against the program, in a copy of the test
# prefix on an X server of its own: DDE needs a display under Wine, and the copy keeps the
# DDE service and the named objects apart from the other tests.
#   siblinglink.sh vxsibling.exe voltrax4.exe scenario work-folder
set -u
helper=$1 program=$2 scenario=$3 work=$4
source "$(dirname "$0")/xdesktop.sh"

dos_work="Z:${work//\//\\}\\run"
timeout 110 wine "$helper" "$scenario" "$program" "$dos_work" </dev/null >"$work/helper.log" 2>&1
status=$?
cat "$work/helper.log"
[ "$status" -eq 0 ] || { echo "the $scenario scenario failed ($status)"; exit 1; }
