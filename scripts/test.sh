#!/usr/bin/env bash
# Builds the program and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build.sh
# php-cli and Apache with mod_php serve the generated pages, Chromium and Firefox follow them;
# Apache, nginx and Caddy read the rules files; Xvfb and xdotool give the window a real X
# server and a user's clicks and keys; Weston a Wayland compositor; dbus-daemon and
# at-spi2-core the buses a screen reader reads the window through; Node.js runs Vercel's
# routing code.
scripts/deps.sh php-cli apache2 libapache2-mod-php nginx caddy xvfb xdotool chromium firefox-esr weston dbus-daemon \
    at-spi2-core nodejs
# Some Node.js packages bring npm, Debian's does not.
command -v npm >/dev/null || scripts/deps.sh npm
# The npm packages the tests use, at the versions of tests/npm/package-lock.json.
npm ci --prefix tests/npm --ignore-scripts --no-audit --no-fund --loglevel=error
# Two at a time: much of the browser test is spent waiting on the browsers and servers.
ctest --test-dir build --output-on-failure --parallel 2
