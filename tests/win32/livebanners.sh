#!/usr/bin/env bash
# The run banners in a batch run without windows ("/na"): they reach the deck's .ERR file.
#   livebanners.sh voltrax4.exe work-folder
set -u
program=$1 work=$2
: "${WINEPREFIX:?the tests run in a Wine prefix}"
rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1
failures=0
check() {  # check file present|absent text
  local found=0
  tr -d '\r' <"$1" | grep -qxF -- "$3" && found=1
  if [ "$2" = present ] && [ $found -eq 0 ]; then echo "FAILED: $1 lacks \"$3\""; failures=$((failures + 1)); fi
  if [ "$2" = absent ] && [ $found -eq 1 ]; then echo "FAILED: $1 holds \"$3\""; failures=$((failures + 1)); fi
}
run() {  # run name deck-lines...
  local name=$1
  shift
  printf '%s\n' "$name" "$@" ".end" >"$name.ckt"
  timeout 60 wine "$program" /na "$name.ckt" </dev/null >/dev/null 2>&1
  [ -f "$name.ERR" ] || { echo "FAILED: no $name.ERR"; failures=$((failures + 1)); : >"$name.ERR"; }
}
rc=("V1 1 0 PULSE(0 1 0 1u 1u 5u 10u)" "R1 1 2 1k" "C1 2 0 1n" ".tran 0.1u 10u")
run tr "${rc[@]}"
for line in "------- Transient analysis ---------" "------- ...Initial Transient Solution ---------" \
            "------- ...Transient Analysis ---------" "        Warning: No data to view" \
            "------- Output ---------"; do
  check tr.ERR present "$line"
done
run trp "${rc[@]}" ".print tran v(2)"
check trp.ERR absent "        Warning: No data to view"
check trp.ERR present "------- ...Transient Analysis ---------"
run div "V1 1 0 10" "R1 1 2 1k" "R2 2 0 1k" ".op"
check div.ERR present "------- D.C. Operating point analysis ---------"
check div.ERR absent "        Warning: No data to view"
run badview "${rc[@]}" ".view tran"
check badview.ERR present "Warning .view syntax error - ignored"
check badview.ERR present "        Warning: No data to view"
[ $failures -eq 0 ] || exit 1
echo "banners checked"
