#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs each for
# FUZZ_SECONDS (60 by default), starting from its seeds in tests/fuzz/corpus/. A crash,
# a broken invariant, a hang of 5 s or 2 GB of memory fails. Then the real servers get
# CORPUS_ROWS (1000) generated hostile rows from a new seed (CORPUS_SEED, the time by
# default; a fixed one under CI, which must give the same answer every time), each of
# which must land exactly or be refused; the seed is printed to repeat a failure.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build.sh >/dev/null # the same packages
scripts/deps.sh clang libclang-rt-14-dev
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# All at once: each gets its full time, and the run takes that time once.
seconds=${FUZZ_SECONDS:-60}
echo "fuzz_replace, fuzz_page, fuzz_rules, fuzz_csv and fuzz_import, $seconds s each, side by side"
for target in replace page rules csv import; do
    mkdir -p "$work/$target" "$work/$target-artifacts"
    cp tests/fuzz/corpus/"$target"/* "$work/$target/"
    build-fuzz/tests/fuzz/fuzz_"$target" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$work/$target-artifacts/" "$work/$target" >"$work/$target.log" 2>&1 &
done
failed=0
for target in replace page rules csv import; do
    wait -n || true # libFuzzer's status tells little; a failure leaves its input behind
done
for target in replace page rules csv import; do
    executions=$(grep -E '^stat::number_of_executed_units' "$work/$target.log" | awk '{print $2}')
    echo "fuzz_$target: ${executions:-no} executions"
    # A target that did not run at all has proven nothing.
    if [ -z "$executions" ] || [ "$executions" -eq 0 ]; then
        echo "fuzz_$target did not run:" >&2
        tail -5 "$work/$target.log" >&2
        failed=1
    fi
    if ls "$work/$target-artifacts"/* >/dev/null 2>&1; then
        echo "fuzz_$target failed:" >&2
        grep -E '^==|ERROR|invariant' "$work/$target.log" | head -20 >&2
        for input in "$work/$target-artifacts"/*; do od -An -c "$input" | head -20 >&2; done
        failed=1
    fi
done

# The servers' own run, with rows from a seed CI does not try.
if [ -n "${CI:-}" ]; then seed=${CORPUS_SEED:-7}; else seed=${CORPUS_SEED:-$(date +%s)}; fi
echo "tst_serverrules hostileCorpus, ${CORPUS_ROWS:-1000} rows from seed $seed"
if ! BREVASTO_CORPUS_SEED="$seed" BREVASTO_CORPUS_ROWS="${CORPUS_ROWS:-1000}" QT_QPA_PLATFORM=offscreen \
    build/tests/tst_serverrules hostileCorpus >"$work/corpus.log" 2>&1; then
    echo "the hostile corpus of seed $seed failed:" >&2
    grep -vE '^PASS' "$work/corpus.log" | head -60 >&2
    failed=1
fi
exit "$failed"
