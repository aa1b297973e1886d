# Sourced by the screenshot tests, with $work set: a copy of the test prefix with the X driver
# and a virtual desktop on an X server of its own, so that its wineserver and named objects stay
# apart from the other tests. Exits 77 when Xvfb or ImageMagick is missing.
if ! command -v Xvfb >/dev/null || [ ! -x /usr/bin/import ] || [ ! -x /usr/bin/convert ]; then
  echo "Xvfb or ImageMagick is missing (scripts/setup.sh win installs them)"
  exit 77
fi
source "$(dirname "${BASH_SOURCE[0]}")/ownprefix.sh"
xvfb=
cleanup() {
  WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$prefix"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=:$(head -n1 "$work/display")

# the copy gets the X driver and a virtual desktop, so captions and exit codes are real
wineserver -p >/dev/null 2>&1
{
  wine reg delete 'HKCU\Software\Wine\Drivers' /v Graphics /f
  wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f
  wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f
} </dev/null >"$work/wine.log" 2>&1
wineserver -k >/dev/null 2>&1
wineserver -w >/dev/null 2>&1
wineserver -p >/dev/null 2>&1
wine wineboot </dev/null >>"$work/wine.log" 2>&1
