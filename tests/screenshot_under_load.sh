#!/usr/bin/env bash
# The picture of the first view has the window's designed size (610 x 485, frame included)
# even on a busy machine: two processes keep both cores busy while scripts/screenshot.sh
# runs, RUNS times (3 unless given). Usage: screenshot_under_load.sh PROGRAM [RUNS]
set -euo pipefail
export BREVASTO_PROGRAM=$1
runs=${2:-3}
root=$(dirname "$0")/..

pictures=$(mktemp -d)
busy=()
trap 'kill "${busy[@]}" 2>/dev/null || true; rm -rf "$pictures"' EXIT
# Each ends by itself too, should this script be killed.
for _ in 1 2; do
    timeout 300 bash -c 'while :; do :; done' &
    busy+=($!)
done
for run in $(seq "$runs"); do
    start=$(date +%s.%N)
    "$root/scripts/screenshot.sh" "$pictures/$run.png" >/dev/null
    size=$(identify -format '%wx%h' "$pictures/$run.png")
    awk -v run="$run" -v size="$size" -v start="$start" -v end="$(date +%s.%N)" 'BEGIN { printf "run %d: %s in %.1f s\n", run, size, end - start }'
    [ "$size" = 610x485 ] || { echo "run $run: the picture is $size, not 610x485" >&2; exit 1; }
done
