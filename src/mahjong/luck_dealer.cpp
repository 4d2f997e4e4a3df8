/*
 * Picks a target hand of 14 tiles for each computer player and stores it in the table with its
 * riichi and call flags. deal_by_luck ranks the players by a random key and has build_target make
 * a hand for each in that order, from the recipe of the player's level or a generic one. A recipe
 * adds its pair and sets through a Builder, which counts the copies left of each kind, so every
 * part narrows the choice for the next and the order of calls matters. Each target starts from a
 * full count, and only the first player's kinds are reserved in the wall.
 */
#include "mahjong/luck_dealer.h"

#include <algorithm>
#include <array>

namespace tovrel::mahjong {
namespace {

// A pick that fails this often gives up its class; after kGiveUp picks the
// first fitting kind in order is taken, so no recipe can spin for ever.
constexpr int32_t kClassTries = 99;
constexpr int32_t kGiveUp = 10000;

// A class is a bit position in the masks below, with 0 for any kind and 1 for simples. kSpecial
// depends on the part: a terminal for a pair, a dragon for a pon, a sequence with a 1 or a 9 for a
// chi.
constexpr int32_t kChars = 2;
constexpr int32_t kCircles = 3;
constexpr int32_t kBamboos = 4;
constexpr int32_t kHonours = 5;
constexpr int32_t kSpecial = 6;

int32_t suit_bit(int32_t k) {
    return 1 << (2 + suit_of(k));
}

// Honours, dragons included, lack the bit 64 here, so a kSpecial pair is a terminal.
int32_t pair_bits(int32_t k) {
    if (is_honour(k)) {
        return 1 | 32;
    }
    return 1 | (is_simple(k) ? 2 : 0) | suit_bit(k) | (is_terminal(k) ? 64 : 0);
}

// A dragon gives 1 + 32 + 64 = 97 and fits classes 0, 5 and 6; a wind gives 33 and fits 0 and 5.
int32_t pon_bits(int32_t k) {
    if (is_honour(k)) {
        return 1 | 32 | (is_dragon(k) ? 64 : 0);
    }
    return 1 | (is_simple(k) ? 2 : 0) | suit_bit(k);
}

// A start above 7 gives 0 and so fails every class, even class 0. Simples start at 2 to 6, since
// 6-7-8 is the highest run without a 9.
int32_t chi_bits(int32_t start) {
    if (!is_kind(start) || !is_number_kind(start) || number_of(start) > 7) {
        return 0;
    }
    int32_t n = number_of(start);
    return 1 | (n >= 2 && n <= 6 ? 2 : 0) | suit_bit(start) | (n == 1 || n == 7 ? 64 : 0);
}

// Holds one hand in the making. Tiles have to go in through put, which keeps avail in step with t.
struct Builder {
    Rng& rng;
    int32_t mode;
    std::array<int32_t, kKindTable> avail{};
    TargetHand t;

    Builder(Rng& r, int32_t m) : rng(r), mode(m) {
        for (int32_t k = 0; k < kKindTable; ++k) {
            avail[k] = copies_in_set(mode, k);
        }
        // Slots that a recipe leaves unfilled keep kListEnd.
        std::fill(std::begin(t.kinds), std::end(t.kinds), kListEnd);
        std::fill(std::begin(t.marks), std::end(t.marks), 0);
    }

    // In mode 3 a wish for characters becomes class 0, any kind with enough copies left; other
    // classes pass unchanged.
    int32_t fix(int32_t cls) const { return mode == 3 && cls == kChars ? 0 : cls; }
    // A number that is no kind counts as 0 copies, so random numbers can be tested as they come.
    int32_t at(int32_t k) const { return is_kind(k) ? avail[k] : 0; }
    bool excluded(int32_t k) const { return mode == 3 && k == 34; }

    // A tile past the 14th is not stored, but its copy still counts as used. The marks follow the
    // meld marks of the hand slots: 0 for the pair, 1 to 3 for the places in a sequence, 4 for a
    // pon.
    void put(int32_t k, int32_t mark) {
        if (t.n < kHandSlots) {
            t.kinds[t.n] = k;
            t.marks[t.n] = mark;
            ++t.n;
        }
        if (is_kind(k)) {
            --avail[k];
        }
    }
    void put_pair(int32_t k) {
        put(k, 0);
        put(k, 0);
    }
    void put_pon(int32_t k) {
        put(k, 4);
        put(k, 4);
        put(k, 4);
    }
    void put_seq(int32_t k) {
        put(k, 1);
        put(k + 1, 2);
        put(k + 2, 3);
    }
    // need is 1 for a single sequence and 2 for the same one twice. chi_bits shuts out starts such
    // as 8, whose run would leave the suit.
    bool seq_free(int32_t k, int32_t need) const {
        return chi_bits(k) != 0 && at(k) >= need && at(k + 1) >= need && at(k + 2) >= need;
    }

    // Random picks in [0, range) until one fits the class; see kClassTries.
    template <class Fits> int32_t pick(int32_t range, int32_t cls, Fits fits) {
        // The first 99 draws keep to the class and later ones take anything, so a hand can end up
        // with a set outside the class its recipe asked for. If even the ordered scan finds
        // nothing, kListEnd tells the caller to add nothing, and the hand stays short.
        for (int32_t tries = 0; tries < kGiveUp; ++tries) {
            if (tries == kClassTries) {
                cls = 0;
            }
            int32_t k = rng.below(range);
            if (fits(k, cls)) {
                return k;
            }
        }
        for (int32_t k = 0; k < range; ++k) {
            if (fits(k, 0)) {
                return k;
            }
        }
        return kListEnd;
    }

    // Three copies must be left although two are taken. Out of four, a pair leaves 2 and a pon
    // leaves 1, so a kind used for either is not chosen again for a pair or a pon.
    void pair(int32_t cls) {
        int32_t k = pick(40, fix(cls), [this](int32_t kind, int32_t c) {
            return is_kind(kind) && (pair_bits(kind) >> c & 1) && !excluded(kind) && at(kind) > 2;
        });
        if (k != kListEnd) {
            put_pair(k);
        }
    }
    void pon(int32_t cls) {
        int32_t k = pick(40, fix(cls), [this](int32_t kind, int32_t c) {
            return is_kind(kind) && (pon_bits(kind) >> c & 1) && !excluded(kind) && at(kind) > 2;
        });
        if (k != kListEnd) {
            put_pon(k);
        }
    }
    // One copy of each tile is enough, so the same sequence may come up more than once in a hand.
    void chi(int32_t cls) {
        int32_t k = pick(27, fix(cls), [this](int32_t start, int32_t c) {
            return (chi_bits(start) >> c & 1) && seq_free(start, 1);
        });
        if (k != kListEnd) {
            put_seq(k);
        }
    }
    // The last call wins, which lets a level run a whole recipe and then replace its flags.
    void flags(int32_t riichi, int32_t calls) {
        t.riichi = riichi;
        t.calls = calls;
    }
    bool half() { return rng.below(2) == 0; }
    bool third() { return rng.below(3) == 0; }
    int32_t random_suit() { return kChars + rng.below(3); }
    // One draw in three repeats s and is thrown away.
    int32_t other_suit(int32_t s) {
        int32_t o = s;
        while (o == s) {
            o = random_suit();
        }
        return o;
    }
};

// The generic recipes.
void closed_riichi(Builder& b) {
    // A pair and four sets make 2 + 4 * 3 = 14 tiles, the shape of all recipes but seven pairs and
    // thirteen orphans. The second sequence is asked to hold a terminal.
    b.flags(1, 0);
    b.pair(0);
    b.chi(0);
    b.chi(kSpecial);
    for (int i = 0; i < 2; ++i) {
        if (b.half()) {
            b.chi(0);
        } else {
            b.pon(0);
        }
    }
}

// Every part asks for class 1, and one hand in three gets the calls flag.
void all_simples(Builder& b) {
    b.flags(0, b.third() ? 1 : 0);
    b.pair(1);
    b.chi(1);
    b.chi(1);
    for (int i = 0; i < 2; ++i) {
        if (b.half()) {
            b.chi(1);
        } else {
            b.pon(1);
        }
    }
}

// One suit with honours; pure: the pair and the first pon of the suit too.
void one_suit(Builder& b, int32_t s, bool pure) {
    // Half of the hands get riichi without calls; a third of the others get calls, which is one in
    // six overall.
    if (b.half()) {
        b.flags(1, 0);
    } else {
        b.flags(0, b.third() ? 1 : 0);
    }
    // A suit of 0 means that one is drawn here.
    if (s == 0) {
        s = b.random_suit();
    }
    if (pure) {
        b.pair(b.mode == 3 && s == kChars ? 0 : s);
        b.pon(s);
    } else {
        // The mixed hand asks for honours in the pair and, two times in three, in the first pon;
        // the sets after that ask for the suit.
        b.pair(kHonours);
        b.pon(b.third() ? s : kHonours);
    }
    b.chi(s);
    for (int i = 0; i < 2; ++i) {
        if (b.rng.below(3) < 2) {
            b.chi(s);
        } else {
            b.pon(s);
        }
    }
}

// The first pon asks for a dragon. The second asks for any honour, so it can be a wind or another
// dragon.
void value_tiles(Builder& b) {
    b.flags(0, 1);
    b.pair(0);
    b.pon(kSpecial);
    b.pon(kHonours);
    b.chi(0);
    b.chi(0);
}

void thirteen_orphans(Builder& b) {
    b.flags(1, 0);
    // The 13 kinds go in without a look at avail. North is kept as a single tile even in mode 3;
    // just the fourteenth tile is drawn again if it would pair it.
    for (int32_t k : kOrphanKinds) {
        b.put(k, 0);
    }
    int32_t extra = kOrphanKinds[static_cast<size_t>(b.rng.below(13))];
    while (b.excluded(extra)) { // mode 3 has no north pair
        extra = kOrphanKinds[static_cast<size_t>(b.rng.below(13))];
    }
    b.put(extra, 0);
}

void all_triplets(Builder& b) {
    b.flags(0, 1);
    b.pair(0);
    for (int i = 0; i < 4; ++i) {
        b.pon(0);
    }
}

// Class 1 asks for runs from 2-3-4 to 6-7-8 with a simple pair, kSpecial for runs at the ends of a
// suit with a terminal pair, and class 0 for any.
void sequences(Builder& b, int32_t cls, int32_t riichi, int32_t calls) {
    b.flags(riichi, calls);
    b.pair(cls);
    for (int i = 0; i < 4; ++i) {
        b.chi(cls);
    }
}

// Three sequences from one number in each suit; checked: drawn until free.
bool three_colours(Builder& b, bool checked) {
    // The hand needs the same run in all three suits, so mode 3 gets closed_riichi instead.
    if (b.mode == 3) {
        closed_riichi(b);
        return false;
    }
    b.flags(0, 1);
    // When checked, the pair goes in first and the runs are drawn around it. Otherwise the runs go
    // in first, from the full count, and the pair takes what is left. With n = 3 the starts are 3,
    // 13 and 23, which is 3-4-5 in each suit.
    if (checked) {
        b.pair(0);
    }
    int32_t n = 1 + b.rng.below(7);
    for (int32_t tries = 0; checked && tries < kGiveUp; ++tries) {
        if (b.seq_free(n, 1) && b.seq_free(n + 10, 1) && b.seq_free(n + 20, 1)) {
            break;
        }
        n = 1 + b.rng.below(7);
    }
    b.put_seq(n);
    b.put_seq(n + 10);
    b.put_seq(n + 20);
    b.pon(0);
    if (!checked) {
        b.pair(0);
    }
    return true;
}

void double_sequence(Builder& b) {
    b.flags(1, 0);
    b.pair(0);
    // The start is a suit base of 0, 10 or 20 plus 1 to 7. Two copies of each tile must be left: a
    // pair of kind 5 leaves 2 of 4, which still allows 3-4-5 twice.
    int32_t k = 10 * b.rng.below(3) + 1 + b.rng.below(7);
    for (int32_t tries = 0; !b.seq_free(k, 2) && tries < kGiveUp; ++tries) {
        k = 10 * b.rng.below(3) + 1 + b.rng.below(7);
    }
    if (b.seq_free(k, 2)) {
        b.put_seq(k);
        b.put_seq(k);
    } else {
        // With no double run to be had, two ordinary sequences keep the hand at four sets.
        b.chi(0);
        b.chi(0);
    }
    b.chi(0);
    b.pon(0);
}

// Three draws in four are honours. Asking for more than two copies keeps the pairs distinct, as
// the first pair of a kind leaves 2 of 4.
void seven_pairs(Builder& b) {
    b.flags(1, 0);
    for (int i = 0; i < 7; ++i) {
        int32_t k = kListEnd;
        for (int32_t tries = 0; tries < kGiveUp; ++tries) {
            k = b.rng.below(4) == 0 ? 10 * b.rng.below(3) + 1 + b.rng.below(9)
                                    : 31 + b.rng.below(7);
            if (b.at(k) > 2 && !b.excluded(k)) {
                break;
            }
        }
        b.put_pair(k);
    }
}

// With s at 0, 10 or 20, the starts s + 1, s + 4 and s + 7 cover 1 to 9 of one suit. Flags, pair
// and fourth set are left to the caller.
void straight(Builder& b) {
    int32_t s = 10 * b.rng.below(3);
    for (int32_t tries = 0; tries < kGiveUp; ++tries) {
        if (b.seq_free(s + 1, 1) && b.seq_free(s + 4, 1) && b.seq_free(s + 7, 1)) {
            break;
        }
        s = 10 * b.rng.below(3);
    }
    b.put_seq(s + 1);
    b.put_seq(s + 4);
    b.put_seq(s + 7);
}

// Kinds 35 to 37 are the dragons. If none of the draws has three copies left, any pon takes the
// place; the flags are up to the caller.
void dragon_pon(Builder& b) {
    int32_t k = 35 + b.rng.below(3);
    for (int32_t tries = 0; b.at(k) < 3 && tries < kGiveUp; ++tries) {
        k = 35 + b.rng.below(3);
    }
    if (b.at(k) >= 3) {
        b.put_pon(k);
    } else {
        b.pon(0);
    }
}

void generic(Builder& b, int32_t choice) {
    switch (choice) {
    case 0:
        value_tiles(b);
        break;
    case 1:
        three_colours(b, true);
        break;
    case 2:
        closed_riichi(b);
        break;
    default:
        double_sequence(b);
        break;
    }
}

// The three recipes are equally likely and bring their own flags, which some levels replace
// afterwards.
void cr_as_osh(Builder& b) {
    switch (b.rng.below(3)) {
    case 0:
        closed_riichi(b);
        break;
    case 1:
        all_simples(b);
        break;
    default:
        one_suit(b, 0, false);
        break;
    }
}

void as_cr_ds(Builder& b) {
    switch (b.rng.below(3)) {
    case 0:
        all_simples(b);
        break;
    case 1:
        closed_riichi(b);
        break;
    default:
        double_sequence(b);
        break;
    }
}

// Level 14: terminal sequences in the three suits, circles maybe shifted.
void outside_colours(Builder& b) {
    if (b.mode == 3) {
        closed_riichi(b);
        return;
    }
    b.flags(0, 1);
    b.pair(0);
    int32_t n = 0;
    int32_t c = 0;
    // Circles move in one draw of four: n = 1 then gives 12-13-14, and n = 7 gives 16-17-18, while
    // the other suits keep n.
    for (int32_t tries = 0; tries < kGiveUp; ++tries) {
        n = b.half() ? 1 : 7;
        c = n;
        if (!b.half()) {
            c = b.half() ? n : (n == 1 ? n + 1 : n - 1);
        }
        if (b.seq_free(n, 1) && b.seq_free(c + 10, 1) && b.seq_free(n + 20, 1)) {
            break;
        }
    }
    b.put_seq(n);
    b.put_seq(c + 10);
    b.put_seq(n + 20);
    b.pon(kHonours);
}

// Pair and pons from a set of kinds, chis from a set of starts (level 29).
void chosen_kinds(Builder& b) {
    constexpr int32_t kSetKinds[] = {11, 12, 13, 14, 16, 17, 18, 21, 22, 23,
                                     24, 26, 28, 31, 32, 33, 34, 35, 36};
    constexpr int32_t kStarts[] = {11, 12, 13, 14, 16, 21, 22, 23, 24, 25, 26};
    b.flags(0, 0);
    // Unlike pick, this does not widen the choice after 99 draws, so the hand stays within the
    // table. A need of 2 asks for three copies left, for the pair as for the pons, which keeps
    // their kinds apart.
    auto from_set = [&b, &kSetKinds](int32_t need) {
        int32_t k = kListEnd;
        for (int32_t tries = 0; tries < kGiveUp; ++tries) {
            k = kSetKinds[b.rng.below(static_cast<int32_t>(std::size(kSetKinds)))];
            if (b.at(k) > need && !b.excluded(k)) {
                return k;
            }
        }
        return k;
    };
    b.put_pair(from_set(2));
    b.put_pon(from_set(2));
    b.put_pon(from_set(2));
    for (int i = 0; i < 2; ++i) {
        int32_t k = kStarts[0];
        for (int32_t tries = 0; tries < kGiveUp; ++tries) {
            k = kStarts[b.rng.below(static_cast<int32_t>(std::size(kStarts)))];
            if (b.seq_free(k, 1)) {
                break;
            }
        }
        b.put_seq(k);
    }
}

void dragons_or_pons(Builder& b) {
    b.flags(0, 1);
    b.pair(0);
    // If the pair just took a dragon, two copies of it are left, so that turn adds any pon
    // instead. The hand has four pons either way.
    for (int32_t k = 35; k <= 37; ++k) {
        if (b.at(k) >= 3) {
            b.put_pon(k);
        } else {
            b.pon(0);
        }
    }
    b.pon(0);
}

// Levels 45, 46 and 52: the dragon pon hand, CR, AS, OSH, or the last recipe.
void dragon_mix(Builder& b, bool double_seq_last) {
    // Of seven equal draws, one gives the dragon pon hand, two each closed_riichi and all_simples,
    // one the mixed suit hand and one the last recipe.
    switch (b.rng.below(7)) {
    case 0:
        b.flags(1, 1);
        dragon_pon(b);
        b.pair(0);
        b.chi(0);
        b.chi(0);
        b.pon(0);
        break;
    case 1:
    case 2:
        closed_riichi(b);
        break;
    case 3:
    case 4:
        all_simples(b);
        break;
    case 5:
        one_suit(b, 0, false);
        break;
    default:
        if (double_seq_last) {
            double_sequence(b);
        } else {
            three_colours(b, false);
        }
        break;
    }
}

void two_suits(Builder& b, bool level19) {
    // s and t differ. Level 19 puts the pair and the pon in s and three runs in t; the other form
    // asks for honours in both pons, which leaves s to the pair alone.
    int32_t s = b.random_suit();
    int32_t t = b.other_suit(s);
    if (level19) {
        b.flags(1, 0);
        b.pair(s);
        b.chi(t);
        b.chi(t);
        b.chi(t);
        b.pon(s);
        return;
    }
    b.flags(0, 0);
    b.pair(b.mode == 3 && s == kChars ? 0 : s);
    b.pon(kHonours);
    b.pon(kHonours);
    b.chi(t);
    b.chi(t);
}

// Levels without a case, such as 0, 1 and 4, get closed_riichi. Where a case sets flags after
// running a whole recipe, that order is needed, because the recipe sets both flags itself.
void level_recipe(Builder& b, int32_t level) {
    switch (level) {
    case 2:
        value_tiles(b);
        break;
    case 3:
        three_colours(b, true);
        break;
    case 5:
        if (b.rng.below(3) < 2) {
            closed_riichi(b);
        } else {
            one_suit(b, kCircles, false);
        }
        break;
    case 6:
        seven_pairs(b);
        break;
    case 7:
        all_triplets(b);
        break;
    case 8:
        sequences(b, 0, 0, 0);
        break;
    case 9:
        sequences(b, 1, 0, 1);
        break;
    case 10:
        b.flags(0, 1);
        b.pair(kBamboos);
        b.chi(kSpecial);
        b.chi(kSpecial);
        b.chi(kSpecial);
        b.pon(kHonours);
        break;
    case 11:
        sequences(b, 1, 1, 0);
        break;
    case 12:
        if (b.half()) {
            b.flags(0, 1);
            b.pair(0);
            b.pon(0);
            b.pon(0);
            b.pon(0);
            b.chi(0);
        } else {
            all_triplets(b);
        }
        break;
    case 13:
        one_suit(b, 0, false);
        break;
    case 14:
        outside_colours(b);
        break;
    case 15:
        as_cr_ds(b);
        // Just the calls are taken back; the riichi flag of the drawn recipe stays.
        b.t.calls = 0;
        break;
    case 16:
        b.flags(0, 1);
        b.pair(0);
        straight(b);
        b.pon(0);
        break;
    case 17:
        if (b.half()) {
            double_sequence(b);
        } else {
            three_colours(b, false);
        }
        break;
    case 18:
        if (b.rng.below(3) < 2) {
            sequences(b, kSpecial, 0, 1);
        } else {
            one_suit(b, 0, true);
        }
        break;
    case 19:
        two_suits(b, true);
        break;
    case 20:
    case 24:
    case 33:
    case 41:
        cr_as_osh(b);
        break;
    case 21:
        b.flags(0, 1);
        // The dragon pon comes first, while all copies are there; a pair or pon drawn earlier
        // could use up a dragon.
        dragon_pon(b);
        b.pair(0);
        b.pon(0);
        b.pon(0);
        switch (b.rng.below(3)) {
        case 0:
            b.pon(0);
            break;
        case 1:
            b.chi(0);
            break;
        default:
            b.pon(kHonours);
            break;
        }
        break;
    case 22:
        three_colours(b, false);
        break;
    case 23:
        // Pure and mixed are equally likely. In mode 3 fix widens the character class, so the sets
        // are not bound to that suit.
        one_suit(b, kChars, b.half());
        break;
    case 25:
    case 32:
        if (b.half()) {
            closed_riichi(b);
        } else {
            all_simples(b);
        }
        break;
    case 26:
    case 28:
    case 53:
        if (b.half()) {
            all_simples(b);
        } else {
            one_suit(b, 0, false);
        }
        b.t.calls = 1;
        // Riichi is tossed anew, whatever the recipe chose, and may stand beside calls.
        b.t.riichi = b.half() ? 1 : 0;
        break;
    case 27:
        thirteen_orphans(b);
        break;
    case 29:
        chosen_kinds(b);
        break;
    case 30:
        two_suits(b, false);
        break;
    case 31:
        one_suit(b, 0, false);
        b.flags(0, 1);
        break;
    case 34:
        switch (b.rng.below(3)) {
        case 0:
            one_suit(b, 0, true);
            break;
        case 1:
            all_simples(b);
            break;
        default:
            one_suit(b, 0, false);
            break;
        }
        // Whichever recipe ran, both flags end up 0.
        b.flags(0, 0);
        break;
    case 35:
        cr_as_osh(b);
        b.flags(0, 0);
        break;
    case 36:
    case 37:
        b.flags(1, 0);
        b.pair(0);
        b.pon(0);
        b.pon(0);
        b.pon(0);
        if (b.half()) {
            b.chi(0);
        } else {
            b.pon(0);
        }
        break;
    case 38:
        cr_as_osh(b);
        b.flags(1, 0);
        break;
    case 39:
        switch (b.rng.below(3)) {
        case 0:
            thirteen_orphans(b);
            break;
        case 1:
            dragons_or_pons(b);
            break;
        default:
            // The same shape as all_triplets, but with calls off.
            b.flags(0, 0);
            b.pair(0);
            for (int i = 0; i < 4; ++i) {
                b.pon(0);
            }
            break;
        }
        break;
    case 40:
        switch (b.rng.below(3)) {
        case 0:
            double_sequence(b);
            break;
        case 1:
            sequences(b, 1, 0, 0);
            break;
        default:
            three_colours(b, false);
            break;
        }
        break;
    case 42:
        if (b.half()) {
            all_triplets(b);
        } else {
            seven_pairs(b);
        }
        break;
    case 43:
        b.flags(0, 1);
        b.pair(1);
        for (int i = 0; i < 4; ++i) {
            b.pon(1);
        }
        break;
    case 44: {
        // Out of six: one pure suit hand, two closed_riichi, two all_simples, one mixed suit hand.
        int32_t r = b.rng.below(6);
        if (r == 0) {
            one_suit(b, 0, true);
        } else if (r <= 2) {
            closed_riichi(b);
        } else if (r <= 4) {
            all_simples(b);
        } else {
            one_suit(b, 0, false);
        }
        break;
    }
    case 45:
    case 52:
        dragon_mix(b, false);
        break;
    case 46:
        dragon_mix(b, true);
        break;
    case 47:
        b.flags(0, 0);
        // The run is placed from the full count, and the pair and pon choose from what it leaves.
        straight(b);
        b.pair(0);
        b.pon(kHonours);
        break;
    case 48:
        one_suit(b, kCircles, b.half());
        break;
    case 49:
        b.flags(0, 1);
        b.pair(0);
        b.chi(0);
        b.chi(kSpecial);
        for (int i = 0; i < 2; ++i) {
            if (b.half()) {
                b.chi(0);
            } else {
                b.pon(0);
            }
        }
        break;
    case 50:
        b.flags(0, 1);
        b.pair(kHonours);
        // Close to the mixed one_suit in bamboos, but calls are fixed at 1 and honours are asked
        // for in the first pon in two cases of three.
        if (b.rng.below(3) < 2) {
            b.pon(kHonours);
        } else {
            b.pon(kBamboos);
        }
        b.chi(kBamboos);
        for (int i = 0; i < 2; ++i) {
            if (b.rng.below(3) < 2) {
                b.chi(kBamboos);
            } else {
                b.pon(kBamboos);
            }
        }
        break;
    case 51:
        b.flags(0, 1);
        b.pair(0);
        b.chi(0);
        b.chi(0);
        b.pon(kSpecial);
        b.pon(kSpecial);
        break;
    default:
        closed_riichi(b);
        break;
    }
}

// These levels do not mix in the generic recipes.
bool own_recipe_always(int32_t level) {
    return level == 35 || level == 39 || level == 48 || level == 49 || level == 50 || level == 51;
}

} // namespace

// Gives the level's own recipe every time, without the chance of a generic one that build_target
// adds.
TargetHand level_target(Rng& rng, int32_t mode, int32_t level) {
    Builder b(rng, mode);
    level_recipe(b, level);
    return b.t;
}

TargetHand build_target(Rng& rng, int32_t mode, int32_t level) {
    Builder b(rng, mode);
    // For the levels listed above the test ends before a number is drawn. Of the others, half get
    // their own recipe and the rest share four generic ones: level 6 gets seven pairs in 1/2 and
    // each generic recipe in 1/8 of the cases, while level 2 reaches value_tiles both ways, in
    // 5/8.
    if (own_recipe_always(level) || rng.below(4) >= 2) {
        level_recipe(b, level);
    } else {
        generic(b, rng.below(4));
    }
    return b.t;
}

void deal_by_luck(Mahjong& mj) {
    TableVars& v = mj.vars;
    Rng rng = mj.rng();
    int32_t coms = v.maj_mode == 2 ? 1 : (v.maj_mode == 3 ? 2 : 3);
    std::array<int32_t, 3> order = {0, 1, 2};
    std::array<int32_t, 3> key = {};
    for (int32_t i = 0; i < coms; ++i) {
        key[i] = rng.below(times4(v.com_tuyosa[i]));
    }
    // The highest key comes first, and on equal keys the lower player number stays ahead because
    // the sort is stable. Just the first coms entries take part, so in mode 2 the order holds
    // player 0 alone.
    std::stable_sort(order.begin(), order.begin() + coms,
                     [&key](int32_t a, int32_t b) { return key[a] > key[b]; });
    v.com_yuusen = order[0];
    constexpr int32_t kDifficultyOffset[] = {0, 1, 2, 3, 5};
    for (int32_t n = 0; n < coms; ++n) {
        int32_t i = order[n];
        // The start is 4 to 6. Outside mode 2 and with in_suv at 0 the difficulty adds to it, so
        // difficulty 4 gives 9 to 11.
        int32_t progress = rng.below(3) + 4;
        if (v.in_suv == 0 && v.maj_mode != 2) {
            progress += kDifficultyOffset[std::clamp(mj.difficulty, 0, 4)];
        }
        v.com_te_susunda[i] = progress;
        TargetHand t = build_target(rng, v.maj_mode, v.com_lvl[i]);
        // The other players' targets are not reserved and may want the same tiles. The loop stops
        // at t.n, which keeps the kListEnd fillers out of the wall call.
        if (n == 0) {
            for (int32_t s = 0; s < t.n; ++s) {
                reserve_kind(mj.wall, t.kinds[s]);
            }
        }
        // All 14 entries are copied, so nothing of an earlier target remains behind a short one.
        // Player 2's entries start at 28.
        std::copy(t.kinds, t.kinds + kHandSlots, v.com_end + 14 * i);
        std::copy(t.marks, t.marks + kHandSlots, v.com_endnaki + 14 * i);
        v.com_do_reach[i] = t.riichi;
        v.com_do_naki[i] = t.calls;
        v.com_is_tenpai[i] = 0;
    }
}

} // namespace tovrel::mahjong
