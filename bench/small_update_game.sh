#!/usr/bin/env bash
# Makes a game for bench/window_cpu.sh whose picture changes in one small place
# all the time: a 32 x 32 square steps across a still 800 x 600 picture every
# 16 ms, so each frame presents a few hundred pixels and the menu bar stays as
# it is.
#
#   bench/small_update_game.sh OUT_DIR [BUILD_DIR]      (default build dir: build)
set -euo pipefail

game=$1
build=$(realpath "${2:-build}")
asm=$build/tools/asm/tovrel-asm
arc=$build/tools/arc/tovrel-arc
for tool in "$asm" "$arc"; do
    [[ -x $tool ]] || { echo "small_update_game: $tool is missing (build first)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$game/fastdata" "$game/scenario"
printf 'TITLEBAR small update\nREG_GLOBAL BENCH\nREG_LOCAL SMALL_UPDATE\nCLIENT_WIDTH 800\nCLIENT_HEIGHT 600\n' \
    >"$game/fastdata/tovrel.env"
cat >"$work/start.tvs" <<'SCRIPT'
.entry $main@GLOBAL
.function $init@GLOBAL
    ret
; A sprite of a filled page of w x h at (0, 0).
.function $box@GLOBAL
    params w:int h:int colour:int
    locals p:int s:int
    load _h
    load _w
    sys page_create 2
    set.pop _p
    load _colour
    load _h
    load _w
    push 0
    push 0
    load _p
    sys.void grp_boxfill 6
    load _p
    sys sprite_create 1
    set.pop _s
    push 0
    push 0
    load _s
    sys.void sprite_move 3
    load _s
    ret
.function $main@GLOBAL
    locals square:int x:int
    push 0x306030
    push 600
    push 800
    call.void $box@GLOBAL 3
    push 0xE04040
    push 32
    push 32
    call $box@GLOBAL 3
    set.pop _square
step:
    load _x
    push 4
    add
    push 768
    mod
    set.pop _x
    push 284
    load _x
    load _square
    sys.void sprite_move 3
    push 16
    sys.void time_wait 1
    jmp step
SCRIPT
"$asm" build "$work/start.tvs" -o "$game/scenario/start.tvo" >/dev/null
for folder in fastdata scenario; do
    "$arc" pack "$game/$folder.arc" "$game/$folder" >/dev/null
    rm -rf "${game:?}/$folder"
done
