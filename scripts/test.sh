#!/usr/bin/env bash
# Builds the program and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build.sh
# php-cli and Apache with mod_php serve the generated pages, Chromium and Firefox follow them;
# Xvfb and xdotool give the window a real X server and a user's clicks and keys; Weston a
# Wayland compositor; dbus-daemon and at-spi2-core the buses a screen reader reads the window through.
scripts/deps.sh php-cli apache2 libapache2-mod-php nginx caddy xvfb xdotool chromium firefox-esr weston dbus-daemon \
    at-spi2-core
# Two at a time: much of the browser test is spent waiting on the browsers and servers.
ctest --test-dir build --output-on-failure --parallel 2
