#!/usr/bin/env bash
# Configures and builds into build/, the program as build/brevasto. With target names,
# builds only those (and what they need); without, everything, tests and benchmarks too.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh cmake g++ make qt6-base-dev qt6-qpa-plugins qt6-wayland libjpeg62-turbo-dev libxkbcommon-dev libfontconfig-dev fonts-liberation \
    fonts-dejavu-core
cmake -S . -B build
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build build -j2 "${targets[@]}"
