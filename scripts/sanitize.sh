#!/usr/bin/env bash
# Builds everything under AddressSanitizer and UndefinedBehaviorSanitizer into
# build-sanitize/ and runs every test there (leaks inside system libraries are named in
# tests/lsan.supp).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build.sh >/dev/null # the same packages
cmake --preset sanitize
cmake --build --preset sanitize
ctest --preset sanitize
