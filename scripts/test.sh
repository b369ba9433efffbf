#!/usr/bin/env bash
# Builds the program and runs every test. BREVASTO_LEAVE_OUT, a regular expression of test
# names, leaves those out, for a machine that cannot run them (a chroot refuses the user
# namespaces of tst_fulldisk).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build.sh
# php-cli and Apache with mod_php serve the generated pages, Chromium and Firefox follow them;
# Apache, nginx and Caddy read the rules files; Xvfb and xdotool give the window a real X
# server and a user's clicks and keys (with openbox, x11-utils and imagemagick, the picture of
# scripts/screenshot.sh); Weston a Wayland compositor; dbus-daemon and at-spi2-core the buses
# a screen reader reads the window through; Node.js and npm install the test tools of
# tests/npm. The web servers' services are not left enabled (scripts/deps.sh).
scripts/deps.sh php-cli apache2 libapache2-mod-php nginx caddy xvfb xdotool openbox x11-utils imagemagick \
    chromium firefox-esr weston dbus-daemon at-spi2-core nodejs
# Some Node.js packages bring npm, Debian's does not.
command -v npm >/dev/null || scripts/deps.sh npm
# The npm packages the tests use, at the versions of tests/npm/package-lock.json, with the
# Node.js they run on: Debian 12's own (18) is older than wrangler and netlify-cli need.
npm ci --prefix tests/npm --ignore-scripts --no-audit --no-fund --loglevel=error
node=$(ls tests/npm/node_modules/node-linux-*/bin/node 2>/dev/null | head -n 1)
[ -x "$node" ] || { echo "tests/npm holds no Node.js for this machine ($(uname -m))" >&2; exit 1; }
"$node" tests/npm/engines.js
echo "The test tools run on Node.js $("$node" --version)"

leave_out=()
if [ -n "${BREVASTO_LEAVE_OUT:-}" ]; then
    echo "Left out on this machine: tests matching $BREVASTO_LEAVE_OUT"
    leave_out=(--exclude-regex "$BREVASTO_LEAVE_OUT")
fi
# Two at a time: much of the browser test is spent waiting on the browsers and servers.
ctest --test-dir build --output-on-failure --parallel 2 "${leave_out[@]}"
