#!/usr/bin/env bash
# What a headless start-up of the sample game costs: how often it opens each
# file of the game folder and lists each of its folders (under strace), how
# often it reads and replaces the settings file, and the wall time from the
# start of the process to the end of a run that has shown its first frame
# (the median of 21 runs).
#
#   bench/startup_io.sh [BUILD_DIR]      (default: build; needs its demo-game)
set -euo pipefail

build=$(realpath "${1:-build}")
tovrel=$build/src/app/tovrel
[[ -x $tovrel && -d $build/demo-game ]] || {
    echo "startup_io: $tovrel or $build/demo-game is missing (build first)" >&2
    exit 1
}
command -v strace >/dev/null || { echo "startup_io: strace is missing" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$build/demo-game" "$work/game"
mkdir -p "$work/config" "$work/run"
run() {
    XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run "$@" --headless --run-for 100 \
        "$work/game" >/dev/null
}

# A first run makes the settings file; the second is the one counted.
run "$tovrel"
run strace -f -qq -e trace=openat,rename -o "$work/trace" "$tovrel"
echo "== opens of the game folder's files and folders (a folder open is a listing)"
grep -v ENOENT "$work/trace" | grep -o "openat([^\"]*\"$work/game[^\"]*\"" |
    sed "s|.*\"$work/||; s|\"$||" | sort | uniq -c | sort -rn
echo "== the settings file: reads, then replacements"
grep -v ENOENT "$work/trace" | grep -c "openat(.*\.ini\", O_RDONLY" || true
grep -c " rename(" "$work/trace" || true

echo "== start-up to the first frame and the end of the run, median of 21 runs (ms)"
for _ in $(seq 21); do
    start=$(date +%s%N)
    XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run "$tovrel" --headless --run-for 20 \
        "$work/game" >/dev/null
    echo $((($(date +%s%N) - start) / 1000))
done | sort -n | awk '{ t[NR] = $1 } END { printf "%.1f\n", t[int((NR + 1) / 2)] / 1000 }'
