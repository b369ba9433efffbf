#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs each for
# FUZZ_SECONDS (60 by default), starting from its seeds in tests/fuzz/corpus/. A crash,
# a broken invariant, a hang of 5 s or 2 GB of memory fails.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build.sh >/dev/null # the same packages
scripts/deps.sh clang libclang-rt-14-dev
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for target in replace page csv; do
    mkdir -p "$work/$target"
    cp tests/fuzz/corpus/"$target"/* "$work/$target/"
    echo "fuzz_$target for ${FUZZ_SECONDS:-60} s"
    build-fuzz/tests/fuzz/fuzz_"$target" -max_total_time="${FUZZ_SECONDS:-60}" -timeout=5 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$work/" "$work/$target" 2>&1 | grep -E '^(stat::number_of_executed_units|Done|==)' || true
    # libFuzzer's status is lost in the pipe above; a crash leaves its input behind.
    if ls "$work"/crash-* "$work"/timeout-* "$work"/oom-* >/dev/null 2>&1; then
        echo "fuzz_$target failed; the input that broke it:" >&2
        for input in "$work"/crash-* "$work"/timeout-* "$work"/oom-*; do [ -e "$input" ] && od -An -c "$input" | head -20 >&2; done
        exit 1
    fi
done
