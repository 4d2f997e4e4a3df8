#!/usr/bin/env bash
# What an idle game costs on this machine: the windowed tovrel under Xvfb runs a
# script that waits for a click, then one that waits 1 s in a loop; for each,
# the CPU time (percent of one core) and the wake-ups a second (context
# switches of all its threads) over a stretch of seconds after a warm-up.
#
#   bench/idle_cpu.sh [BUILD_DIR] [SECONDS]      (defaults: build, 10)
set -euo pipefail

build=$(realpath "${1:-build}")
seconds=${2:-10}
tovrel=$build/src/app/tovrel
asm=$build/tools/asm/tovrel-asm
arc=$build/tools/arc/tovrel-arc
for tool in "$tovrel" "$asm" "$arc"; do
    [[ -x $tool ]] || { echo "idle_cpu: $tool is missing (build first)" >&2; exit 1; }
done
command -v xvfb-run >/dev/null || { echo "idle_cpu: xvfb-run is missing" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A product game whose main function is the given body.
make_game() {
    local game=$work/$1
    mkdir -p "$game/fastdata" "$game/scenario" "$work/config" "$work/run"
    printf 'TITLEBAR idle\nREG_GLOBAL BENCH\nREG_LOCAL IDLE\n' >"$game/fastdata/tovrel.env"
    printf '.entry $main@GLOBAL\n.function $init@GLOBAL\nret\n.function $main@GLOBAL\n%bret\n' \
        "$2" >"$work/$1.tvs"
    "$asm" build "$work/$1.tvs" -o "$game/scenario/start.tvo" >/dev/null
    for folder in fastdata scenario; do
        "$arc" pack "$game/$folder.arc" "$game/$folder" >/dev/null
        rm -rf "${game:?}/$folder"
    done
}

# Nanoseconds on a CPU and context switches, summed over every thread.
sample() {
    local pid=$1 ns=0 switches=0
    for task in /proc/"$pid"/task/*; do
        read -r run _ <"$task/schedstat"
        ns=$((ns + run))
        switches=$((switches + $(awk '/ctxt_switches/ {s += $2} END {print s}' "$task/status")))
    done
    echo "$ns $switches"
}

measure() {
    local name=$1
    XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run SDL_AUDIODRIVER=dummy \
        xvfb-run -a "$tovrel" "$work/$name" >/dev/null 2>&1 &
    local runner=$! pid=""
    for _ in $(seq 50); do
        pid=$(pgrep -n -f "^$tovrel $work/$name\$" || true)
        [[ -n $pid ]] && break
        sleep 0.1
    done
    [[ -n $pid ]] || { echo "idle_cpu: $name did not start" >&2; kill "$runner"; return 1; }
    sleep 2
    read -r n0 s0 < <(sample "$pid")
    sleep "$seconds"
    read -r n1 s1 < <(sample "$pid")
    kill "$pid"
    wait "$runner" 2>/dev/null || true
    awk -v n=$((n1 - n0)) -v s=$((s1 - s0)) -v secs="$seconds" -v name="$name" \
        'BEGIN { printf "%-8s %7.3f %% of a core %8.1f wake-ups/s\n", name, n / 1e7 / secs, s / secs }'
}

make_game click 'loop:\nsys.void input_wait 0\njmp loop\n'
make_game wait1s 'loop:\npush 1000\nsys.void time_wait 1\njmp loop\n'
measure click
measure wait1s
