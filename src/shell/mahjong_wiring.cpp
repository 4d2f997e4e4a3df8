/*
 * Registers the mahjong calls and stores pointers into rt, which must not move afterwards.
 */
#include "shell/mahjong_wiring.h"

#include "mahjong/mahjong_calls.h"

namespace tovrel {

void wire_mahjong(Runtime& rt) {
    register_mahjong_calls(rt.vm.syscalls);
    rt.vm.mahjong = &rt.mahjong;
    rt.mahjong.random_state = &rt.vm.general.random_state;
}

} // namespace tovrel
