/*
 * Scores a winning hand. context_of copies the hand, the situation and the rule flags out of the
 * table, build_readings splits the tiles into readings and scores them, evaluate picks one, and
 * export_result writes it back to the table. Within a standard reading the order matters:
 * standard_fu marks a triplet finished by ron and stores the pair's fu, and the yaku tests read
 * both. Yaku han and han with dora are kept apart, because dora alone do not make a win. Payments
 * are in hundreds of points.
 */
#include "mahjong/evaluation.h"

#include "mahjong/completion.h"
#include "mahjong/hand.h"
#include "mahjong/yaku_names.h"

#include <algorithm>

namespace tovrel::mahjong {
namespace {

// Limit hands add up in steps of 100, and pay reads a sum of 100, 200 or 300 as a single, double
// or triple limit.
constexpr int32_t kLimitHan = 100;

int32_t set_base(int32_t kind) {
    // This is the fu of an open triplet. A closed one counts double, an open kan four times and a
    // closed kan eight times, so a closed kan of honours gives 32.
    return is_orphan(kind) ? 4 : 2;
}

// What the 14 slots hold, whatever the reading.
struct TileFacts {
    int32_t kinds[kHandSlots];
    bool all_honours = true;
    bool all_terminals = true;
    bool all_orphans = true;
    bool all_simples = true;
    bool all_green = true;
    bool all_characters = true;
    bool has_honour = false;
    int32_t suits = 0; // bit per suit of the number tiles
    int32_t wind_tiles = 0;
    int32_t dragon_tiles = 0;
    int32_t kan_slots = 0;
    int32_t number_sum = 0;
    KindCounts counts{};
};

bool is_green(int32_t k) {
    return k == 22 || k == 23 || k == 24 || k == 26 || k == 28 || k == 36;
}

// The first slot of a kan stands for two tiles, since three slots hold its four.
bool kan_first_slot(const int32_t* melds, int32_t s, int32_t meld_slots) {
    return s < meld_slots && s % 3 == 0 && is_kan_mark(melds[s]);
}

// Needs a tile in each of the 14 slots, as kind_of is called without a check; build_readings tests
// that before it calls this.
TileFacts tile_facts(const EvalContext& ctx) {
    TileFacts f;
    int32_t meld_slots = 3 * meld_count(ctx.melds);
    for (int32_t s = 0; s < kHandSlots; ++s) {
        int32_t k = kind_of(ctx.tiles[s]);
        f.kinds[s] = k;
        ++f.counts[k];
        bool honour = is_honour(k);
        f.all_honours &= honour;
        f.all_terminals &= is_terminal(k);
        f.all_orphans &= is_orphan(k);
        f.all_simples &= is_simple(k);
        f.all_green &= is_green(k);
        f.all_characters &= k >= 1 && k <= 9;
        f.has_honour |= honour;
        if (!honour) {
            f.suits |= 1 << suit_of(k);
        }
        f.wind_tiles += is_wind(k) ? 1 : 0;
        f.dragon_tiles += is_dragon(k) ? 1 : 0;
        // Counts three per kan, so 9 means three kans and 12 means four. Winds and dragons are
        // counted by slot as well, so a kan weighs the same as a triplet there.
        if (s < meld_slots && is_kan_mark(ctx.melds[s])) {
            ++f.kan_slots;
        }
        if (k >= 1 && k <= 9) {
            f.number_sum += number_of(k) * (kan_first_slot(ctx.melds, s, meld_slots) ? 2 : 1);
        }
    }
    return f;
}

bool one_suit(const TileFacts& f) {
    return f.suits == 1 || f.suits == 2 || f.suits == 4;
}

int32_t winning_kind(const EvalContext& ctx) {
    return is_tile_code(ctx.tiles[13]) ? kind_of(ctx.tiles[13]) : 0;
}

// The melds as sets; false when a meld slot holds no tile or an unknown mark.
bool meld_sets(const EvalContext& ctx, int32_t melds, HandSet* out) {
    for (int32_t m = 0; m < melds; ++m) {
        const int32_t* t = ctx.tiles + 3 * m;
        if (!is_tile_code(t[0]) || !is_tile_code(t[1]) || !is_tile_code(t[2])) {
            return false;
        }
        int32_t mark = ctx.melds[3 * m];
        int32_t k = kind_of(t[0]);
        HandSet& s = out[m];
        // Called sets get a positive number. A closed kan is set back to 0 below and so still
        // counts as a closed set.
        s.open = m + 1;
        if (mark >= 1 && mark <= 3) {
            s.kind = std::min({k, kind_of(t[1]), kind_of(t[2])});
            s.sequence = true;
        } else if (mark == kPonMark) {
            s.kind = k;
            s.fu = set_base(k);
        } else if (mark == kOpenKanMark) {
            s.kind = k;
            s.fu = 4 * set_base(k);
        } else if (mark == kClosedKanMark) {
            s.kind = k;
            s.open = 0;
            s.fu = 8 * set_base(k);
        } else {
            return false;
        }
    }
    return true;
}

bool is_called(const HandSet& s) {
    return s.open > 0 && s.open != kRonTriplet;
}

struct SetFacts {
    bool called = false;    // a meld was called
    bool all_closed = true; // no set open, ron triplets included
    int32_t triplets = 0;
    int32_t closed_triplets = 0;
    bool has_sequence_start(int32_t k) const { return sequence_starts[k] > 0; }
    uint8_t sequence_starts[kKindTable] = {};
    uint8_t closed_sequence_starts[kKindTable] = {};
    bool triplet[kKindTable] = {};
};

SetFacts set_facts(const Decomposition& d) {
    SetFacts f;
    for (const HandSet& s : d.sets) {
        f.called |= is_called(s);
        f.all_closed &= s.open <= 0;
        if (s.sequence) {
            ++f.sequence_starts[s.kind];
            if (s.open <= 0) {
                ++f.closed_sequence_starts[s.kind];
            }
        } else {
            ++f.triplets;
            f.triplet[s.kind] = true;
            f.closed_triplets += s.open <= 0 ? 1 : 0;
        }
    }
    return f;
}

void standard_fu(const EvalContext& ctx, Decomposition& d) {
    int32_t w = winning_kind(ctx);
    // Taken before the ron triplet is marked further down, so a closed hand won by ron on a
    // triplet still starts from 30.
    bool all_closed =
        std::all_of(d.sets.begin(), d.sets.end(), [](const HandSet& s) { return s.open <= 0; });
    int32_t fu = ctx.tsumo ? 22 : (all_closed ? 30 : 20);
    int32_t p = d.pair_kind;
    int32_t pf = 0;
    pf += p == 31 + ctx.seat ? 2 : 0;
    // A wind that is both seat and round wind gives the pair 2 fu, not 4.
    pf += p == 31 + ctx.prevailing && ctx.prevailing != ctx.seat ? 2 : 0;
    pf += is_dragon(p) ? 2 : 0;
    d.pair_fu = pf;

    auto sequence_at = [&d](int32_t start) {
        return std::any_of(d.sets.begin(), d.sets.end(),
                           [start](const HandSet& s) { return s.sequence && s.kind == start; });
    };
    // The wait gives 2 fu at most once. A winning 3 needs a sequence starting at 1 and a winning 7
    // one starting at 7; a sequence starting one below the tile means that it filled the middle.
    int32_t wf = 0;
    if (w != 0 && is_number_kind(w) &&
        ((number_of(w) == 3 && sequence_at(w - 2)) || (number_of(w) == 7 && sequence_at(w)))) {
        wf = 2;
    } else if (w != 0 && (sequence_at(w - 1) || p == w)) {
        wf = 2;
    } else if (w != 0 && std::any_of(d.sets.begin(), d.sets.end(), [w](const HandSet& s) {
                   return !s.sequence && s.kind == w;
               })) {
        wf = 2;
    }

    // On ron, a triplet finished by the taken tile is scored as an open one, so its fu is halved,
    // for honours from 8 to 4. If the tile also fits a sequence it is taken to have finished that,
    // and the triplet stays closed. is_called leaves this mark out, so the hand as a whole still
    // counts as closed.
    if (!ctx.tsumo && p != w) {
        bool in_sequence = std::any_of(d.sets.begin(), d.sets.end(), [w](const HandSet& s) {
            return s.sequence && s.kind <= w && w <= s.kind + 2;
        });
        for (HandSet& s : d.sets) {
            if (!in_sequence && !s.sequence && s.kind == w && s.open <= 0) {
                s.open = kRonTriplet;
                s.fu /= 2;
            }
        }
    }
    // A closed hand won by ron on a plain pair, with one closed triplet of simples, has 30 + 2 + 4
    // = 36, which pay rounds up to 40.
    fu += pf + wf;
    for (const HandSet& s : d.sets) {
        fu += s.fu;
    }
    d.fu = fu;
}

void add_dora(const EvalContext& ctx, const TileFacts& f, YakuList& yaku, int32_t& han) {
    int32_t meld_slots = 3 * meld_count(ctx.melds);
    int32_t n = 0;
    for (int32_t i = 0; i < ctx.dora_count; ++i) {
        if (!is_tile_code(ctx.dora[i])) {
            continue;
        }
        // The indicator shows the kind before the dora. Repeated indicators count again, so two
        // alike give 6 for a triplet of that dora.
        int32_t succ = dora_successor(kind_of(ctx.dora[i]));
        for (int32_t s = 0; s < kHandSlots; ++s) {
            if (f.kinds[s] == succ) {
                n += kan_first_slot(ctx.melds, s, meld_slots) ? 2 : 1;
            }
        }
    }
    if (ctx.red_fives) {
        for (int32_t s = 0; s < kHandSlots; ++s) {
            n += ctx.tiles[s] == 150 || ctx.tiles[s] == 151 ? 1 : 0;
        }
    }
    if (n == 0) {
        return;
    }
    constexpr int32_t kNames[] = {kDora1, kDoraDora, kDora3, kDora4};
    yaku.add(n <= 4 ? kNames[n - 1] : kDoraBomb, n);
    han += n;
}

void add_riichi(const EvalContext& ctx, YakuList& y) {
    if (ctx.riichi == 1) {
        y.add(kRiichi, 1);
    } else if (ctx.riichi == 2) {
        y.add(kDoubleRiichi, 2);
    }
    if (ctx.riichi != 0 && ctx.ippatsu) {
        y.add(kIppatsu, 1);
    }
}

void add_flush(const TileFacts& f, bool closed, YakuList& y) {
    if (!one_suit(f)) {
        return;
    }
    if (f.has_honour) {
        y.add(kHonitsu, closed ? 3 : 2);
    } else {
        y.add(kChinitsu, closed ? 6 : 5);
    }
}

void add_first_turn(const EvalContext& ctx, YakuList& y) {
    if (!ctx.first_turn) {
        return;
    }
    if (ctx.tsumo) {
        y.add(ctx.seat == 0 ? kTenho : kChiho, kLimitHan);
    } else if (ctx.seat != 0) {
        y.add(kRenho, kLimitHan);
    }
}

int32_t sum_han(const YakuList& y) {
    int32_t han = 0;
    for (int32_t i = 0; i < y.count; ++i) {
        han += y.entries[i].han;
    }
    return han;
}

// Returns the yaku han; the limit hands, when any applies, leave out the rest.
int32_t standard_limits(const EvalContext& ctx, const Decomposition& d, const TileFacts& f,
                        const SetFacts& sf, YakuList& y) {
    int32_t w = winning_kind(ctx);
    add_first_turn(ctx, y);
    if (f.all_honours) {
        y.add(kTsuiso, kLimitHan);
    }
    if (sf.triplet[35] && sf.triplet[36] && sf.triplet[37]) {
        y.add(kDaisangen, kLimitHan);
    }
    if (sf.closed_triplets == 4) {
        // On ron, a triplet finished by the taken tile is no longer closed, so such a hand has
        // three closed triplets and gets kSananko in standard_yaku instead.
        if (d.pair_kind == w) {
            y.add(kSuankoTanki, 2 * kLimitHan);
        } else {
            y.add(kSuanko, kLimitHan);
        }
    }
    // Kinds run 1-9, 11-19 and 21-29, so the gaps at 10 and 20 keep a run of four triplets within
    // one suit.
    for (int32_t k = 1; k <= 26 && sf.triplets == 4; ++k) {
        if (sf.triplet[k] && sf.triplet[k + 1] && sf.triplet[k + 2] && sf.triplet[k + 3]) {
            y.add(kSurenko, kLimitHan);
            break;
        }
    }
    if (f.kan_slots == 12) {
        y.add(kSukantsu, kLimitHan);
    }
    // Four wind triplets fill 12 slots; three of them and a wind pair fill 11.
    if (f.wind_tiles == 12) {
        y.add(kDaisushi, 2 * kLimitHan);
    } else if (f.wind_tiles == 11) {
        y.add(kShosushi, kLimitHan);
    }
    if (f.all_terminals) {
        y.add(kChinroto, kLimitHan);
    }
    if (f.all_green) {
        y.add(kRyuiso, kLimitHan);
    }
    // The pairs 2 to 8 of this suit can be read with 2, 5 or 8 as the pair. Only the reading with
    // pair 2 is tested, which leaves 3-4-5 and 6-7-8 twice each.
    if (d.pair_kind == 12 && sf.closed_sequence_starts[13] == 2 &&
        sf.closed_sequence_starts[16] == 2) {
        y.add(kDaisharin, kLimitHan);
    }
    if (!sf.called && f.kan_slots == 0 && one_suit(f) && !f.has_honour) {
        int32_t suit = 10 * suit_of(f.kinds[0]);
        bool gates = f.counts[suit + 1] >= 3 && f.counts[suit + 9] >= 3;
        for (int32_t n = 2; n <= 8; ++n) {
            gates &= f.counts[suit + n] >= 1;
        }
        if (gates) {
            y.add(kChuren, kLimitHan);
        }
    }
    if (f.all_characters && f.number_sum >= 100) {
        y.add(kHyakumangoku, kLimitHan);
    }
    return sum_han(y);
}

bool is_pinfu(const EvalContext& ctx, const Decomposition& d, const SetFacts& sf) {
    int32_t w = winning_kind(ctx);
    bool closed_sequences = std::all_of(d.sets.begin(), d.sets.end(),
                                        [](const HandSet& s) { return s.sequence && s.open <= 0; });
    if (!closed_sequences || d.pair_fu != 0 || w == 0 || !is_number_kind(w)) {
        return false;
    }
    // The winning tile must be at the end of a sequence that was open on both sides. In 4-5-6 a 4
    // or a 6 counts and a 5 does not; the 7 of 7-8-9 and the 3 of 1-2-3 are ruled out.
    return (sf.has_sequence_start(w) && number_of(w) != 7) ||
           (w >= 2 && sf.has_sequence_start(w - 2) && number_of(w) != 3);
}

void add_value_tiles(const EvalContext& ctx, const SetFacts& sf, YakuList& y) {
    int32_t seat_wind = 31 + ctx.seat;
    int32_t round_wind = 31 + ctx.prevailing;
    if (ctx.seat == ctx.prevailing) {
        if (is_wind(seat_wind) && sf.triplet[seat_wind]) {
            // Adding the seat to a name relies on the four wind names being consecutive and in
            // seat order.
            y.add(kDoubleEast + ctx.seat, 2);
        }
    } else {
        if (is_wind(seat_wind) && sf.triplet[seat_wind]) {
            y.add(kEast + ctx.seat, 1);
        }
        if (is_wind(round_wind) && sf.triplet[round_wind]) {
            y.add(kEast + ctx.prevailing, 1);
        }
    }
    for (int32_t k = 35; k <= 37; ++k) {
        if (sf.triplet[k]) {
            y.add(kWhite + (k - 35), 1);
        }
    }
}

void standard_yaku(const EvalContext& ctx, Decomposition& d, const TileFacts& f) {
    SetFacts sf = set_facts(d);
    YakuList& y = d.yaku;
    // A limit hand returns before the ordinary yaku, riichi and dora, so none of them raise its
    // han.
    int32_t limits = standard_limits(ctx, d, f, sf, y);
    if (limits > 0) {
        d.yaku_han = limits;
        d.han = limits;
        return;
    }
    bool closed = !sf.called;
    add_riichi(ctx, y);
    if (is_pinfu(ctx, d, sf) && !(ctx.tsumo && ctx.no_tsumo_pinfu)) {
        y.add(kPinfu, 1);
        // Replaces the sum from standard_fu, including any wait fu. Where the rules deny pinfu on
        // tsumo, that sum stays and pay rounds it up to 30.
        d.fu = ctx.tsumo ? 20 : 30;
    }
    if (f.dragon_tiles == 8) {
        // Two dragon triplets and a dragon pair fill 8 slots. These 2 han come on top of the 1
        // that add_value_tiles gives for each triplet, 4 in all.
        y.add(kShosangen, 2);
    }
    add_flush(f, closed, y);
    if (f.kan_slots == 9) {
        y.add(kSankantsu, 2);
    }
    for (int32_t n = 1; n <= 9; ++n) {
        if (sf.triplet[n] && sf.triplet[n + 10] && sf.triplet[n + 20]) {
            y.add(kSanshokuDoko, 2);
            break;
        }
    }
    for (int32_t n = 1; n <= 7; ++n) {
        if (sf.has_sequence_start(n) && sf.has_sequence_start(n + 10) &&
            sf.has_sequence_start(n + 20)) {
            y.add(kSanshokuDojun, closed ? 2 : 1);
            break;
        }
    }
    for (int32_t k = 1; k <= 27; ++k) {
        if (sf.triplet[k] && sf.triplet[k + 1] && sf.triplet[k + 2]) {
            y.add(kSanrenko, 2);
            break;
        }
    }
    if (sf.closed_triplets == 3) {
        y.add(kSananko, 2);
    }
    if (closed) {
        int32_t twice = 0;
        // Counts the starting kinds that have two equal closed sequences. Two such kinds give
        // kRyanpeiko alone, 3 han, and not kIipeiko twice.
        for (uint8_t n : sf.closed_sequence_starts) {
            twice += n == 2 ? 1 : 0;
        }
        if (twice == 1) {
            y.add(kIipeiko, 1);
        } else if (twice == 2) {
            y.add(kRyanpeiko, 3);
        }
    }
    if (sf.triplets == 4) {
        y.add(kToitoi, 2);
    }
    for (int32_t suit = 0; suit <= 20; suit += 10) {
        if (sf.has_sequence_start(suit + 1) && sf.has_sequence_start(suit + 4) &&
            sf.has_sequence_start(suit + 7)) {
            y.add(kIttsu, closed ? 2 : 1);
            break;
        }
    }
    // The pair and each set must contain a terminal or an honour, which for a sequence means
    // starting at 1 or 7. A single honour anywhere decides between kChanta and kJunchan.
    bool outside = is_orphan(d.pair_kind);
    bool honour = is_honour(d.pair_kind);
    for (const HandSet& s : d.sets) {
        if (s.sequence) {
            outside &= number_of(s.kind) == 1 || number_of(s.kind) == 7;
        } else {
            outside &= is_orphan(s.kind);
            honour |= is_honour(s.kind);
        }
    }
    if (outside) {
        if (honour) {
            y.add(kChanta, closed ? 2 : 1);
        } else {
            y.add(kJunchan, closed ? 3 : 2);
        }
    }
    if (f.all_orphans) {
        y.add(kHonroto, 2);
        // A hand of orphans only also passes the outside test above. It has an honour, since
        // terminals alone would have ended as a limit hand, so kChanta is the one to take out, and
        // this must happen before the han are summed.
        y.remove(kChanta);
    }
    if (f.all_simples && !(ctx.no_open_tanyao && sf.called)) {
        y.add(kTanyao, 1);
    }
    if (ctx.last_tile) {
        y.add(kHaitei, 1);
    }
    if (ctx.after_kan) {
        y.add(kRinshan, 1);
    }
    if (ctx.tsumo && closed) {
        y.add(kTsumo, 1);
    }
    add_value_tiles(ctx, sf, y);
    // Summed before add_dora appends its entry, because score uses yaku_han to refuse a hand that
    // has nothing but dora.
    d.yaku_han = sum_han(y);
    d.han = d.yaku_han;
    add_dora(ctx, f, y, d.han);
}

void seven_pairs_yaku(const EvalContext& ctx, Decomposition& d, const TileFacts& f) {
    YakuList& y = d.yaku;
    if (f.all_honours) {
        y.add(kTsuiso, kLimitHan);
        d.yaku_han = d.han = kLimitHan;
        return;
    }
    add_riichi(ctx, y);
    add_flush(f, true, y);
    if (f.all_orphans) {
        y.add(kHonroto, 2);
    }
    y.add(kChitoitsu, 2);
    if (ctx.last_tile) {
        y.add(kHaitei, 1);
    }
    if (f.all_simples) {
        y.add(kTanyao, 1);
    }
    if (ctx.tsumo) {
        y.add(kTsumo, 1);
    }
    d.yaku_han = sum_han(y);
    d.han = d.yaku_han;
    add_dora(ctx, f, y, d.han);
}

void orphans_yaku(const EvalContext& ctx, Decomposition& d) {
    add_first_turn(ctx, d.yaku);
    d.yaku.add(kKokushi, kLimitHan);
    d.yaku_han = d.han = sum_han(d.yaku);
}

int32_t ceil_div100(int64_t x) {
    return static_cast<int32_t>((x + 99) / 100);
}

void pay(const EvalContext& ctx, Decomposition& d) {
    // Fu are rounded up to the next ten, but the 25 of seven pairs is kept as it is.
    if (d.fu != 25) {
        d.fu = d.fu <= 0 ? d.fu : (d.fu + 9) / 10 * 10;
    }
    if (d.fu <= 0) {
        return;
    }
    bool dealer = ctx.seat == 0;
    int32_t h = d.han;
    if (h >= 6) {
        // base is what the dealer pays. With 6 han a non-dealer gets 60 from the dealer and 30
        // from each other player, 120 in total; a dealer gets 60 from each, 180 in total.
        int32_t base = h >= 300   ? 480
                       : h >= 200 ? 320
                       : h >= 13  ? 160
                       : h >= 11  ? 120
                       : h >= 8   ? 80
                                  : 60;
        d.total = (dealer ? 3 : 2) * base;
        d.pay_oya = base;
        d.pay_ko = dealer ? base : base / 2;
        return;
    }
    // 40 fu and 3 han give 40 * 32 = 1280, so a non-dealer gets 52: 26 from the dealer and 13 from
    // each other player. Each figure is rounded up on its own, so for 30 fu and 1 han the total is
    // 10 although the shares add up to 11. The cap of 2000 gives a non-dealer 80.
    int64_t b = std::min<int64_t>(int64_t{d.fu} << (h + 2), 2000);
    if (dealer) {
        d.total = ceil_div100(6 * b);
        d.pay_ko = d.pay_oya = ceil_div100(2 * b);
    } else {
        d.total = ceil_div100(4 * b);
        d.pay_oya = ceil_div100(2 * b);
        d.pay_ko = ceil_div100(b);
    }
}

void score(const EvalContext& ctx, Decomposition& d, const TileFacts& f) {
    switch (d.type) {
    case ReadingType::Standard:
        standard_fu(ctx, d);
        standard_yaku(ctx, d, f);
        break;
    case ReadingType::SevenPairs:
        d.fu = 25;
        seven_pairs_yaku(ctx, d, f);
        break;
    case ReadingType::ThirteenOrphans:
        d.fu = 30;
        orphans_yaku(ctx, d);
        break;
    }
    if (d.yaku_han == 0) {
        // A negative fu makes pay return early and keeps evaluate from taking this reading.
        d.fu = -1;
    } else if (d.yaku_han == 1 && d.fu == 20) {
        // With a single yaku han the lowest fu is 30; an open hand won by ron without extra fu
        // arrives here with 20. Dora do not count for this test.
        d.fu = 30;
    }
    pay(ctx, d);
}

int32_t limit_class(int32_t base) {
    constexpr int32_t kBounds[] = {40, 60, 80, 120, 160, 320, 480};
    int32_t c = 0;
    // The class is the number of bounds reached: a base of 38 gives 0, 40 gives 1 and 160 gives 5.
    while (c < 7 && base >= kBounds[c]) {
        ++c;
    }
    return c;
}

} // namespace

void YakuList::add(int32_t name, int32_t han) {
    if (count < static_cast<int32_t>(entries.size())) {
        entries[count++] = {name, han};
        return;
    }
    // A full list folds further yaku into its last entry under a common name, so names are lost
    // but the sum of han stays right.
    entries.back().name = kSonota;
    entries.back().han += han;
}

int32_t YakuList::remove(int32_t name) {
    for (int32_t i = 0; i < count; ++i) {
        if (entries[i].name == name) {
            int32_t han = entries[i].han;
            std::copy(entries.begin() + i + 1, entries.begin() + count, entries.begin() + i);
            entries[--count] = {};
            return han;
        }
    }
    return 0;
}

bool YakuList::has(int32_t name) const {
    return std::any_of(entries.begin(), entries.begin() + count,
                       [name](const YakuEntry& e) { return e.name == name; });
}

EvalContext context_of(const TableVars& v, int32_t player) {
    EvalContext ctx;
    HandRef h = hand_of(const_cast<TableVars&>(v), player);
    std::copy(h.tiles, h.tiles + kHandSlots, ctx.tiles);
    std::copy(h.melds, h.melds + kHandSlots, ctx.melds);
    ctx.tsumo = v.is_tumo != 0;
    ctx.first_turn = v.is_tenho != 0;
    ctx.after_kan = v.is_kan_cyokugo != 0;
    ctx.last_tile = v.is_haitei != 0;
    // Winds are 0-3; a script's other values are read modulo 4.
    auto wind = [](int32_t w) { return ((w % 4) + 4) % 4; };
    ctx.prevailing = wind(v.ba_kaze);
    if (player == kHuman) {
        ctx.seat = wind(v.my_kaze);
        ctx.riichi = v.my_is_reach;
        ctx.ippatsu = v.my_reach_cyokugo != 0;
    } else {
        ctx.seat = wind(v.com_kaze[player]);
        ctx.riichi = v.com_is_reach[player];
        ctx.ippatsu = v.com_reach_cyokugo[player] != 0;
    }
    ctx.mode = v.maj_mode;
    // With con_en at 0 the rule fields are ignored: open tanyao, pinfu on tsumo, the whole
    // indicator list and ura dora all apply.
    bool rules = v.con_en != 0;
    ctx.no_open_tanyao = rules && v.kuitan == 0;
    ctx.no_tsumo_pinfu = rules && v.tumopin == 0;
    ctx.red_fives = v.maj_mode == 2 || (rules && v.akau != 0);
    bool first_only = rules && v.kandora == 0;
    auto add_list = [&ctx, first_only](const int32_t* list) {
        // Both lists are appended to the same array, at most 12 from each. first_only takes the
        // first indicator of each list, not one in total.
        for (int32_t i = 0; i < 12 && list[i] != kListEnd; ++i) {
            ctx.dora[ctx.dora_count++] = list[i];
            if (first_only) {
                break;
            }
        }
    };
    add_list(v.dora);
    // Ura indicators need riichi, so this has to come after ctx.riichi is set above.
    if (ctx.riichi != 0 && (!rules || v.uradora != 0)) {
        add_list(v.dora_ura);
    }
    return ctx;
}

Readings build_readings(const EvalContext& ctx) {
    Readings r;
    KindCounts c;
    int32_t melds = meld_count(ctx.melds);
    if (!complete_counts(ctx.tiles, ctx.melds, c)) {
        return r;
    }
    // Holds the melds, which are the same for whichever pair is tried; each reading copies it and
    // adds its concealed sets behind them.
    Decomposition base;
    if (!meld_sets(ctx, melds, base.sets.data())) {
        return r;
    }
    int32_t standard = 0;
    for (int32_t p = 1; p <= 37; ++p) {
        if (c[p] < 2) {
            continue;
        }
        KindCounts rest = c;
        rest[p] -= 2;
        WalkedSets ws;
        if (!walk_sets(rest, &ws) || melds + ws.n != 4) {
            continue;
        }
        Decomposition d = base;
        d.pair_kind = p;
        for (int32_t i = 0; i < ws.n; ++i) {
            HandSet& s = d.sets[melds + i];
            s.kind = ws.sets[i].kind;
            s.sequence = ws.sets[i].sequence;
            s.open = 0;
            s.fu = s.sequence ? 0 : 2 * set_base(s.kind);
        }
        // At most three standard readings are kept, and a further one would overwrite the third.
        r.list[standard < 3 ? standard++ : 2] = d;
    }
    r.n = standard;
    int32_t concealed = 14 - 3 * melds;
    // Needs a free place in the list. A closed hand of two doubled sequences and a pair, such as
    // kRyanpeiko, can thus be scored as sets and as seven pairs.
    if (standard < 3 && melds == 0 && is_seven_pairs(c)) {
        r.list[r.n++].type = ReadingType::SevenPairs;
    }
    if (standard == 0 && is_thirteen_orphans(c, concealed)) {
        r.list[r.n++].type = ReadingType::ThirteenOrphans;
    }
    TileFacts f = tile_facts(ctx);
    for (int32_t i = 0; i < r.n; ++i) {
        score(ctx, r.list[i], f);
    }
    return r;
}

Evaluation evaluate(const EvalContext& ctx) {
    Readings r = build_readings(ctx);
    Evaluation e;
    int32_t best_total = 0;
    int32_t best_han = 0;
    for (int32_t i = 0; i < r.n && r.list[i].fu > 0; ++i) {
        const Decomposition& d = r.list[i];
        // A reading replaces the current choice only if neither its total nor its han is lower; on
        // a tie the later one is taken.
        if (d.total >= best_total && d.han >= best_han) {
            best_total = d.total;
            best_han = d.han;
            e.total = d.total;
            e.fu = d.fu;
            e.han = d.han;
            e.pay_ko = d.pay_ko;
            e.pay_oya = d.pay_oya;
            e.yaku = d.yaku;
        }
    }
    // These are set even when no reading was taken, while the score fields then keep their initial
    // values.
    e.tsumo = ctx.tsumo;
    e.riichi = ctx.riichi;
    e.seat = ctx.seat;
    return e;
}

void export_result(TableVars& v, const Evaluation& e) {
    for (int32_t i = 0; i < 8; ++i) {
        v.yaku_no[i] = i < e.yaku.count ? e.yaku.entries[i].name : -1;
        v.yaku_han[i] = i < e.yaku.count ? e.yaku.entries[i].han : 0;
    }
    v.yaku_fu_total = e.fu;
    v.yaku_han_total = e.han;
    v.yaku_score = e.total;
    v.yaku_score_ko = e.pay_ko;
    v.yaku_score_oya = e.pay_oya;
    v.yaku_is_tumo = e.tsumo ? 1 : 0;
    v.yaku_is_reach = e.riichi;
    v.yaku_my_kaze = e.seat;
    // Undoes the factor pay used for the total, so both seats compare by the same base: 6 han give
    // 120 / 2 = 60 for a non-dealer and 180 / 3 = 60 for a dealer, class 2 either way.
    v.yaku_man_total = limit_class(e.seat == 0 ? e.total / 3 : e.total / 2);
}

} // namespace tovrel::mahjong
