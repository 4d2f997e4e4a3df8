#!/usr/bin/env bash
# Processor time of the windowed program under Xvfb (no graphics driver: OpenGL
# is rasterised on the processor): runs tovrel on a game for a while and prints
# the share of one core it used (user + system time over wall time) after a
# start-up allowance of SETTLE seconds (default 0.5).
#
#   bench/window_cpu.sh [TOVREL] [GAME_DIR] [SECONDS]
#
# Defaults: build-run/src/app/tovrel, build-run/demo-game, 5 seconds. The figures
# before and after a change: run it on both builds in the same session.
set -euo pipefail

tovrel=${1:-build-run/src/app/tovrel}
game=${2:-build-run/demo-game}
seconds=${3:-5}
settle=${SETTLE:-0.5}

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
config=$(mktemp -d)
cleanup() {
    kill "$xvfb" 2>/dev/null || true
    rm -rf "$config"
}
trap cleanup EXIT
sleep 0.5

ticks() { # user + system clock ticks of a process
    awk '{print $14 + $15}' "/proc/$1/stat"
}

# RENDERER=software|opengl|... forces SDL's choice; by default SDL and the program choose.
if [[ -n "${RENDERER:-}" ]]; then
    export SDL_RENDER_DRIVER=$RENDERER
fi
DISPLAY=$display XDG_CONFIG_HOME=$config XDG_RUNTIME_DIR=$config "$tovrel" --run-for $(((seconds + 2) * 1000)) "$game" >/dev/null 2>&1 &
pid=$!
sleep "$settle"
start=$(ticks "$pid")
t0=$(date +%s.%N)
sleep "$seconds"
end=$(ticks "$pid" 2>/dev/null || echo "$start")
t1=$(date +%s.%N)
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
hz=$(getconf CLK_TCK)
awk -v a="$start" -v b="$end" -v t0="$t0" -v t1="$t1" -v hz="$hz" \
    'BEGIN { printf "cpu %.1f%% of a core over %.2f s\n", (b - a) / hz / (t1 - t0) * 100, t1 - t0 }'
