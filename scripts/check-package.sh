#!/usr/bin/env bash
# Proves the package built by scripts/package.sh the way a user meets it: its desktop
# files validate, lintian finds nothing, apt installs it with its dependencies, the
# installed program works from the command line and opens its window on X11 and on
# Wayland, every file is where it belongs, and removing it leaves nothing behind.
# Installs and removes the package on this machine: meant for CI and throwaway machines.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh desktop-file-utils appstream lintian file xvfb xdotool x11-utils weston
deb=$(ls build-package/brevasto_*.deb)
id=io.github.brevasto.brevasto
work=$(mktemp -d)
cleanup() {
    jobs -p | xargs -r kill 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
# Installing and removing need root: through sudo for anyone else.
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
fail() {
    echo "check-package: $*" >&2
    exit 1
}
# Waits up to 20 s for a command to succeed.
wait_for() {
    for _ in $(seq 1 200); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

echo "== the desktop entry and the metainfo"
desktop-file-validate "resources/desktop/$id.desktop"
# File managers offer Brevasto for CSV files, and its menu entry opens the link window.
grep -qx 'MimeType=text/csv;' "resources/desktop/$id.desktop" || fail "the desktop entry declares no text/csv"
grep -qx 'Exec=brevasto %F' "resources/desktop/$id.desktop" || fail "the desktop entry passes no files"
grep -qx '\[Desktop Action link-window\]' "resources/desktop/$id.desktop" || fail "the desktop entry has no action"
# Pedantic too, and any remark at all fails. In a UTF-8 locale whatever the user's, since
# the verdict's sign is "?" in an ASCII one.
validation=$(LC_ALL=C.UTF-8 appstreamcli validate --no-net --pedantic "build-package/resources/$id.metainfo.xml")
echo "$validation"
[ "$validation" = "✔ Validation was successful." ] || fail "appstreamcli has remarks on the metainfo"

echo "== lintian"
# Any error or warning fails; see the README for what lintian may still say.
lintian --fail-on error,warning "$deb"

echo "== install"
expected=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' | grep -v '/$' | sort)
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "./$deb" >/dev/null
for file in $expected; do
    [ -e "$file" ] || fail "$file did not land"
done
for file in /usr/bin/brevasto "/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/brevasto/brevasto-window.so" \
    "/usr/share/applications/$id.desktop" "/usr/share/metainfo/$id.metainfo.xml" \
    /usr/share/man/man1/brevasto.1.gz /usr/share/bash-completion/completions/brevasto \
    /usr/share/doc/brevasto/copyright; do
    [ -f "$file" ] || fail "$file is missing"
done
# The desktop's MIME cache, rebuilt by desktop-file-utils' trigger, lists it for CSV files.
if command -v update-desktop-database >/dev/null; then
    grep -q "^text/csv=.*$id.desktop" /usr/share/applications/mimeinfo.cache ||
        fail "the MIME cache does not list Brevasto for text/csv"
fi
for size in 16 22 24 32 48 64 128 256; do
    icon=/usr/share/icons/hicolor/${size}x${size}/apps/$id.png
    file -b "$icon" | grep -q "^PNG image data, $size x $size," || fail "$icon is not a ${size}x${size} PNG"
done
file -b /usr/bin/brevasto | grep -q ', stripped' || fail "the installed program is not stripped"
zcat /usr/share/man/man1/brevasto.1.gz | grep -q '^\.TH BREVASTO 1 ' || fail "the manual page is not brevasto(1)"

dpkg -s fonts-liberation 2>/dev/null | grep -q '^Status: install ok installed' ||
    fail "fonts-liberation, the window's designed font, was not installed with it"

echo "== the installed program from the command line"
cd "$work"
version=$(/usr/bin/brevasto --version)
echo "$version"
grep -q '^brevasto [0-9]' <<<"$version" || fail "--version says: $version"
grep -q 'MIT' <<<"$version" || fail "--version names no licence"
page=$(/usr/bin/brevasto --print 'http://a.example/x?y=1' | od -An -c | tr -d ' \n')
[ "$page" = "$(printf '<?php $URL="http://a.example/x?y=1";\r\nheader ("Location: $URL");\r\nexit();\r\n?>\r\n' |
    od -An -c | tr -d ' \n')" ] || fail "--print gave another page"
bash -c 'source /usr/share/bash-completion/completions/brevasto && COMP_WORDS=(brevasto --ty) COMP_CWORD=1 &&
    _brevasto && [ "${COMPREPLY[*]}" = --type ]' || fail "the completion does not complete --ty"
# A file for the batch window: CSV files and folders, nothing else.
mkdir -p "$work/complete/folder" && touch "$work/complete/links.csv" "$work/complete/notes.txt"
(cd "$work/complete" && bash -c 'shopt -s extglob && source /usr/share/bash-completion/completions/brevasto &&
    COMP_WORDS=(brevasto "") COMP_CWORD=1 && _brevasto 2>/dev/null; [ "$(printf "%s " "${COMPREPLY[@]}")" = "links.csv folder " ]') ||
    fail "the completion does not offer the CSV file"

echo "== the installed window on X11"
# Xvfb picks a free display itself and writes its number to fd 3.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
wait_for test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
display=":$(head -n1 "$work/display")"
env -u WAYLAND_DISPLAY DISPLAY="$display" /usr/bin/brevasto >"$work/x11.log" 2>&1 &
window_pid=$!
wait_for env DISPLAY="$display" xdotool search --sync --name '^Brevasto$' || fail "no window on X11: $(cat "$work/x11.log")"
window=$(DISPLAY="$display" xdotool search --name '^Brevasto$' | head -1)
DISPLAY="$display" xprop -id "$window" WM_CLASS | grep -q '"brevasto"' || fail "the window's class is not brevasto"
kill "$window_pid"
wait "$window_pid" || true

echo "== the installed window on Wayland"
mkdir -m 0700 "$work/runtime"
XDG_RUNTIME_DIR=$work/runtime weston --backend=headless-backend.so --socket=brevasto-check --idle-time=0 \
    >"$work/weston.log" 2>&1 &
wait_for test -S "$work/runtime/brevasto-check" || fail "weston did not start: $(cat "$work/weston.log")"
env -u DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$work/runtime" WAYLAND_DISPLAY=brevasto-check WAYLAND_DEBUG=client \
    /usr/bin/brevasto >"$work/wayland.log" 2>&1 &
window_pid=$!
# The window is up when it has its title and app id and has committed a drawn buffer.
shown() {
    grep -q "set_title(\"Brevasto\")" "$work/wayland.log" &&
        grep -q "set_app_id(\"$id\")" "$work/wayland.log" &&
        grep -q 'wl_surface@[0-9]*\.attach(wl_buffer@' "$work/wayland.log"
}
wait_for shown || fail "no window on Wayland: $(grep -v '^\[' "$work/wayland.log" | tail -5)"
kill -0 "$window_pid" || fail "the window ended on Wayland"
kill "$window_pid"
wait "$window_pid" || true
cd - >/dev/null

echo "== remove"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq brevasto >/dev/null
for file in $expected; do
    [ ! -e "$file" ] || fail "$file was left behind"
done
for folder in "/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/brevasto" /usr/share/doc/brevasto; do
    [ ! -e "$folder" ] || fail "$folder was left behind"
done
! dpkg -s brevasto >/dev/null 2>&1 || fail "the package is still known to dpkg"
echo "the package installs, runs on X11 and Wayland, and removes cleanly"
