// The evaluation of a winning hand: its readings as sets, fu, yaku, dora,
// validity and payments, and the choice among the readings.
#pragma once

#include "mahjong/table_vars.h"
#include "mahjong/tiles.h"

#include <array>
#include <cstdint>

namespace tovrel::mahjong {

struct YakuEntry {
    int32_t name = -1; // index of the yaku table
    int32_t han = 0;
};

// Eight entries; a ninth yaku goes into the eighth as その他.
struct YakuList {
    std::array<YakuEntry, 8> entries{};
    int32_t count = 0;

    void add(int32_t name, int32_t han);
    // Removes the entry of that name and returns its han (0 if absent).
    int32_t remove(int32_t name);
    bool has(int32_t name) const;
};

enum class ReadingType : int32_t { Standard = 0, SevenPairs = 1, ThirteenOrphans = 2 };

// Open marks: > 0 open (the meld number), 99 a triplet completed by ron,
// <= 0 closed.
inline constexpr int32_t kRonTriplet = 99;

struct HandSet {
    int32_t kind = 0; // lowest kind of a sequence, kind of a triplet or kan
    bool sequence = false;
    int32_t open = 0;
    int32_t fu = 0;
};

struct Decomposition {
    ReadingType type = ReadingType::Standard;
    int32_t pair_kind = 0;
    int32_t pair_fu = 0;
    std::array<HandSet, 4> sets{};
    int32_t fu = 0;
    int32_t han = 0; // yaku and dora
    int32_t yaku_han = 0;
    int32_t total = 0; // units of 100 points
    int32_t pay_ko = 0;
    int32_t pay_oya = 0;
    YakuList yaku;
};

struct EvalContext {
    int32_t tiles[kHandSlots];
    int32_t melds[kHandSlots];
    bool tsumo = false;
    int32_t riichi = 0; // 0, 1 riichi, 2 double riichi
    bool ippatsu = false;
    int32_t seat = 0;
    int32_t prevailing = 0;
    bool first_turn = false;
    bool after_kan = false;
    bool last_tile = false;
    int32_t mode = 4;
    // Rule options as they apply (already gated by the switch).
    bool no_open_tanyao = false; // タンヤオ only closed
    bool no_tsumo_pinfu = false;
    bool red_fives = false;
    std::array<int32_t, 24> dora{}; // indicator tiles
    int32_t dora_count = 0;
};

struct Evaluation {
    int32_t total = 0; // 0: no win
    int32_t fu = 0;
    int32_t han = 0;
    int32_t pay_ko = 0;
    int32_t pay_oya = 0;
    bool tsumo = false;
    int32_t riichi = 0;
    int32_t seat = 0;
    YakuList yaku;
};

// The context of a player's hand from the table (player 3 is the human).
EvalContext context_of(const TableVars& v, int32_t player);

// Every reading the evaluation builds, in order, with its score; ends with an
// entry of fu 0. At most three standard readings and one other.
struct Readings {
    std::array<Decomposition, 5> list{};
    int32_t n = 0;
};
Readings build_readings(const EvalContext& ctx);
Evaluation evaluate(const EvalContext& ctx);
inline Evaluation evaluate_player(const TableVars& v, int32_t player) {
    return evaluate(context_of(v, player));
}

// The result variables from an evaluation.
void export_result(TableVars& v, const Evaluation& e);

} // namespace tovrel::mahjong
