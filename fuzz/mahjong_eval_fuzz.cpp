// Any bytes as a hand with its meld marks and situation: the completion test,
// the waits and the evaluation must answer without reading outside the hand,
// and every hand that completes must have a reading.
#include "mahjong/completion.h"
#include "mahjong/evaluation.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tovrel::mahjong;
    if (size < 14 * 2 + 14 + 6) {
        return 0;
    }
    EvalContext ctx;
    for (int i = 0; i < 14; ++i) {
        int16_t code;
        std::memcpy(&code, data + 2 * i, 2);
        ctx.tiles[i] = code;
        ctx.melds[i] = static_cast<int8_t>(data[28 + i]) % 6;
    }
    const uint8_t* f = data + 42;
    ctx.tsumo = f[0] & 1;
    ctx.first_turn = f[0] & 2;
    ctx.after_kan = f[0] & 4;
    ctx.last_tile = f[0] & 8;
    ctx.ippatsu = f[0] & 16;
    ctx.red_fives = f[0] & 32;
    ctx.no_open_tanyao = f[0] & 64;
    ctx.no_tsumo_pinfu = f[0] & 128;
    ctx.riichi = f[1] % 3;
    ctx.seat = f[2] % 4;
    ctx.prevailing = f[3] % 4;
    ctx.mode = 2 + f[4] % 3;
    size_t extra = size - 48;
    ctx.dora_count = static_cast<int32_t>(extra / 2 > 24 ? 24 : extra / 2);
    for (int32_t i = 0; i < ctx.dora_count; ++i) {
        int16_t code;
        std::memcpy(&code, data + 48 + 2 * i, 2);
        ctx.dora[i] = code;
    }
    Evaluation e = evaluate(ctx);
    if (e.total < 0 || (e.total > 0 && e.han <= 0)) {
        __builtin_trap();
    }
    if (is_complete(ctx.tiles, ctx.melds) && meld_count(ctx.melds) == 0 &&
        build_readings(ctx).n == 0) {
        __builtin_trap();
    }
    Waits w = hand_waits(ctx.tiles, ctx.melds);
    if (w.n < 0 || w.n > 34) {
        __builtin_trap();
    }
    return 0;
}
