#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a while, each from the committed
# corpus and the generated seeds, and prints a table: executions, corpus size
# and whether it found a fault. Every target runs even after one fails; the
# exit status is 1 when any did.
set -uo pipefail
build=$1
seconds=$2
root=$(cd "$(dirname "$0")/.." && pwd)
failed=0
# Process-wide state of system libraries is no leak of ours.
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}
table=()
for f in "$build"/fuzz/fuzz_*; do
    [ -x "$f" ] || continue
    name=$(basename "$f")
    corpus=$build/corpus/$name
    mkdir -p "$corpus" "$build/findings/$name"
    cp -n "$root/fuzz/corpus/$name"/* "$corpus"/ 2>/dev/null || true
    cp -n "$build/fuzz/seeds/$name"/* "$corpus"/ 2>/dev/null || true
    log=$build/findings/$name/log.txt
    echo "== $name ($seconds s)"
    "$f" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$build/findings/$name/" "$corpus" >"$log" 2>&1
    status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    finding=none
    if [ $status -ne 0 ]; then
        finding=$(ls "$build/findings/$name" | grep -v '^log.txt$' | head -1)
        finding=${finding:-"exit $status"}
        failed=1
        tail -20 "$log"
    fi
    table+=("$(printf '%-26s %12s %8s  %s' "$name" "${runs:-?}" "$(ls "$corpus" | wc -l)" "$finding")")
done
printf '\n%-26s %12s %8s  %s\n' target executions corpus finding
printf '%s\n' "${table[@]}"
exit $failed
