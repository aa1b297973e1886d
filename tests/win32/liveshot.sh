#!/usr/bin/env bash
# "/x" of an RC deck with a .view card on a virtual desktop of its own X server: after the run
# the Simulation Status window holds a tile (its background colour) with a trace drawn inside
# it (the frame pen's colour inside the tile, away from its frame).
#   liveshot.sh voltrax4.exe work-folder shot.png
set -u
program=$1 work=$2 png=$3
source "$(dirname "$0")/xdesktop.sh"

cd "$work" || exit 1
printf '%s\n' "tr" "V1 1 0 PULSE(0 1 0 1u 1u 5u 10u)" "R1 1 2 1k" "C1 2 0 1n" ".tran 0.1u 10u" \
  ".view tran v(2) 0 1" ".end" >tr.ckt
wine "$program" /x tr.ckt </dev/null >"$work/program.log" 2>&1 &
for _ in $(seq 300); do
  [ -s tr.OUT ] && grep -q "Output" tr.ERR 2>/dev/null && break
  sleep 0.1
done
sleep 2  # the end of the run and the last paints
/usr/bin/import -window root "$png"
[ -s "$png" ] || { echo "no screenshot"; exit 1; }
# the tile's inside: the bounding box of its background colour (0, 0, 107)
box=$(/usr/bin/convert "$png" -fill black +opaque 'rgb(0,0,107)' -fill white -opaque 'rgb(0,0,107)' \
      -format '%@' info:)
echo "tile background at $box"
case $box in
  *x*+*+*) ;;
  *) echo "FAILED: no tile background in the screenshot"; exit 1 ;;
esac
w=${box%%x*} rest=${box#*x}
h=${rest%%+*} rest=${rest#*+}
x=${rest%%+*} y=${rest#*+}
[ "$w" -ge 140 ] && [ "$h" -ge 60 ] || { echo "FAILED: the tile is only ${w}x${h}"; exit 1; }
# the trace, in the frame pen's colour (128, 255, 255), two pixels inside the tile's edges
inner="$((w - 4))x$((h - 4))+$((x + 2))+$((y + 2))"
trace=$(/usr/bin/convert "$png" -crop "$inner" +repage -fill black +opaque 'rgb(128,255,255)' \
        -fill white -opaque 'rgb(128,255,255)' -format '%[fx:int(mean*w*h+0.5)]' info:)
echo "trace pixels inside the tile: $trace"
[ "$trace" -ge 100 ] || { echo "FAILED: no trace inside the tile"; exit 1; }
echo "screenshot $png"
