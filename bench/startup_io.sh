#!/usr/bin/env bash
# What a headless start-up of the sample game costs: how often it opens each
# file of the game folder and lists each of its folders (under strace), how
# often it reads and replaces the settings file, and the wall time from the
# start of the process to the end of a run that has shown its first frame
# (the median of 21 runs), with its movie and without, and the shared
# libraries it opened; then the wall time from the start of the process to
# the first frame shown, that frame's screenshot appearing (inotifywait
# watches for it; the median of 21 runs), and what that screenshot costs.
# Given a second tovrel (another build's, say), its wall
# time is measured in the same runs, turn about, with the ratio.
#
#   bench/startup_io.sh [BUILD_DIR] [PEER_TOVREL]   (default: build; needs its demo-game)
set -euo pipefail

build=$(realpath "${1:-build}")
tovrel=$build/src/app/tovrel
peer=${2:-}
[[ -x $tovrel && -d $build/demo-game ]] || {
    echo "startup_io: $tovrel or $build/demo-game is missing (build first)" >&2
    exit 1
}
for tool in strace inotifywait; do
    command -v $tool >/dev/null || { echo "startup_io: $tool is missing" >&2; exit 1; }
done

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$build/demo-game" "$work/game"
mkdir -p "$work/config" "$work/run"
run() {
    XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run "$@" --headless --run-for 100 \
        "$work/game" >/dev/null
}

# A first run makes the settings file; the second is the one counted. Its
# writes at the end change the game folder, and a folder changed less than
# 100 ms before it is listed is listed again on every miss: a pause between.
run "$tovrel"
sleep 0.3
run strace -f -qq -e trace=openat,rename -o "$work/trace" "$tovrel"
echo "== opens of the game folder's files and folders (a folder open is a listing)"
grep -v ENOENT "$work/trace" | grep -o "openat([^\"]*\"$work/game[^\"]*\"" |
    sed "s|.*\"$work/||; s|\"$||" | sort | uniq -c | sort -rn
echo "== the settings file: reads, then replacements"
grep -v ENOENT "$work/trace" | grep -c "openat(.*\.ini\", O_RDONLY" || true
grep -c " rename(" "$work/trace" || true

echo "== shared libraries opened by that run (the sample game opens its movie at once)"
grep -o 'openat([^"]*"[^"]*\.so[.0-9]*"' "$work/trace" | grep -v ENOENT | sort -u | wc -l

# Microseconds of one run of the given tovrel on the given game, with any
# further arguments (the shell's own clock: no program started around it).
wall() {
    local start=${EPOCHREALTIME/./}
    XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run "$1" --headless --run-for 20 \
        "${@:3}" "$2" >/dev/null 2>&1
    echo $((${EPOCHREALTIME/./} - start))
}
median() { sort -n | awk '{ t[NR] = $1 } END { printf "%.1f", t[int((NR + 1) / 2)] / 1000 }'; }

# Microseconds from the start of one run of the given tovrel on the given game
# to its first frame: the screenshot taken at 0 ms is closed. The watch is
# set up before the clock starts and reports through a pipe, so the program
# runs as it would alone.
first_frame() {
    local shots=$work/shots
    rm -rf "$shots"
    mkdir "$shots"
    coproc watch { exec inotifywait -q -m -e close_write --format %f "$shots" 2>&1; }
    sleep 0.05
    local start=${EPOCHREALTIME/./} name
    XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run "$1" --headless --run-for 20 \
        --shot-at 0 --shot-dir "$shots" "$2" >/dev/null 2>&1 &
    local pid=$!
    read -r name <&"${watch[0]}"
    local shown=${EPOCHREALTIME/./}
    wait "$pid"
    kill "$watch_PID"
    wait "$watch_PID" 2>/dev/null || true
    echo $((shown - start))
}

# The median of 21 runs of the measure (wall or first_frame) on each game,
# ours and the peer's turn about, with the ratio.
compare() {
    local what=$1 measure=$2 game ours theirs
    for game in game no-movie; do
        echo "== $game: $what, median of 21 runs (ms)"
        : >"$work/ours"
        : >"$work/peer"
        for _ in $(seq 21); do
            "$measure" "$tovrel" "$work/$game" >>"$work/ours"
            [[ -z $peer ]] || "$measure" "$peer" "$work/$game" >>"$work/peer"
        done
        ours=$(median <"$work/ours")
        if [[ -z $peer ]]; then
            echo "$ours"
        else
            theirs=$(median <"$work/peer")
            echo "$ours (peer $theirs, ratio $(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.2f", a / b }'))"
        fi
    done
}

# The sample game, and the same game without its movie folder (its opening
# movie is then reported missing), which needs no FFmpeg.
cp -r "$work/game" "$work/no-movie"
rm -rf "$work/no-movie/movie"
compare "start-up to the first frame and the end of the run" wall
compare "start-up to the first frame shown (its screenshot)" first_frame

# The screenshot's own share: whole runs with it less whole runs without.
echo "== no-movie: what the first frame's screenshot adds to a whole run, median of 21 (ms)"
: >"$work/with"
: >"$work/without"
for _ in $(seq 21); do
    wall "$tovrel" "$work/no-movie" --shot-at 0 --shot-dir "$work/shots" >>"$work/with"
    wall "$tovrel" "$work/no-movie" >>"$work/without"
done
awk -v a="$(median <"$work/with")" -v b="$(median <"$work/without")" \
    'BEGIN { printf "%.1f (%.1f with it, %.1f without)\n", a - b, a, b }'
echo "== load average: $load_before before, $(cut -d' ' -f1-3 /proc/loadavg) after"
