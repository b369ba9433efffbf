#!/usr/bin/env bash
# Builds everything under AddressSanitizer and UndefinedBehaviorSanitizer into
# build-sanitize/ and runs every test there (leaks inside system libraries are named in
# tests/lsan.supp).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build.sh >/dev/null # the same packages
cmake --preset sanitize
cmake --build --preset sanitize
# Mesa's software OpenGL driver, which Qt's Wayland platform loads and unloads again before
# the process ends, keeps a little memory; unloaded, it can be neither named nor
# suppressed. No test draws with OpenGL, so under the sanitizers Mesa finds no driver.
# Left out as by scripts/test.sh.
leave_out=()
[ -z "${BREVASTO_LEAVE_OUT:-}" ] || leave_out=(--exclude-regex "$BREVASTO_LEAVE_OUT")
LIBGL_DRIVERS_PATH="$PWD/build-sanitize/no-gl-drivers" ctest --preset sanitize "${leave_out[@]}"
