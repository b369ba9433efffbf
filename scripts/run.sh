#!/usr/bin/env bash
# Builds and starts the program. Without a display, it shows the window on a virtual
# X server instead, saves a picture of its first view and says where.
set -euo pipefail
cd "$(dirname "$0")/.."

# The program alone: the tests and benchmarks are built by scripts/test.sh.
scripts/build.sh brevasto

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec build/brevasto "$@"
fi

# Installed here, in sight, so that the last line says only where the picture is.
scripts/deps.sh xvfb x11-utils imagemagick openbox
shot=$(scripts/screenshot.sh build/first-view.png)
echo "No display here, so Brevasto ran on a virtual X server; a picture of its first view: $shot"
