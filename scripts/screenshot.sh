#!/usr/bin/env bash
# Starts build/brevasto on a virtual X server with a window manager and saves a picture
# of its first view, frame included. Usage: scripts/screenshot.sh [PICTURE.png [ARGUMENT...]];
# the arguments go to the program (a CSV file opens its batch window). BREVASTO_PROGRAM names
# another build of the program to show.
set -euo pipefail
cd "$(dirname "$0")/.."

shot=$(realpath -m "${1:-build/first-view.png}")
shift || true
# Only the picture's path goes to standard output; building and installing talk on stderr.
program=${BREVASTO_PROGRAM:-build/brevasto}
[ -x "$program" ] || scripts/build.sh brevasto >&2
scripts/deps.sh xvfb x11-utils imagemagick openbox >&2

workdir=$(mktemp -d)
cleanup() {
    local pid
    for pid in ${app:-} ${wm:-} ${xvfb:-}; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$workdir"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number to fd 3.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$workdir/display" >"$workdir/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$workdir/display" ] && break; sleep 0.1; done
[ -s "$workdir/display" ] || { echo "Xvfb did not start:" >&2; cat "$workdir/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$workdir/display")"

openbox >"$workdir/wm.log" 2>&1 &
wm=$!
sleep 1 # let the window manager take the screen before the window maps

"$program" "$@" >"$workdir/app.log" 2>&1 &
app=$!
window=
for _ in $(seq 100); do
    window=$(xwininfo -root -tree 2>/dev/null | awk '/Brevasto"/ && !/ 1x1\+/ && !found { print $1; found = 1 }' || true)
    [ -n "$window" ] && break
    kill -0 "$app" 2>/dev/null || { echo "brevasto ended before its window appeared:" >&2; cat "$workdir/app.log" >&2; exit 1; }
    sleep 0.1
done
[ -n "$window" ] || { echo "the window did not appear within 10 seconds" >&2; exit 1; }

# The window manager frames the window, and the window then fits its frame to its designed
# outer size: on a busy machine that takes a while. The picture is taken once it has that
# size (the main window's is 610 x 485; a batch window's own is whatever it settles at) and
# two pictures in a row are the same, the first paint done.
designed=
[ $# -eq 0 ] && designed=610x485
grab() { import -frame -window "$window" "ppm:$1" 2>/dev/null && identify -format '%wx%h' "ppm:$1"; }
size= settled=
for _ in $(seq 60); do
    sleep 0.5
    size=$(grab "$workdir/next.ppm" || true)
    if [ -n "$size" ] && { [ -z "$designed" ] || [ "$size" = "$designed" ]; } &&
        [ -s "$workdir/last.ppm" ] && cmp -s "$workdir/last.ppm" "$workdir/next.ppm"; then
        settled=1
        break
    fi
    mv "$workdir/next.ppm" "$workdir/last.ppm" 2>/dev/null || true
done
if [ -z "$settled" ]; then
    if [ -n "$designed" ] && [ "$size" != "$designed" ]; then
        echo "the window with its frame was ${size:-not to be seen} after 30 seconds, not the designed $designed" >&2
    else
        echo "the window kept changing for 30 seconds" >&2
    fi
    exit 1
fi
mkdir -p "$(dirname "$shot")"
convert "ppm:$workdir/next.ppm" "$shot"
echo "$shot"
