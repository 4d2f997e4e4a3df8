// Walls of each mode, draws that skip reserved tiles, takes and returns.
#include "mahjong/wall.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>

namespace tovrel::mahjong::test {
namespace {

// The undrawn entries agree with both counters and hold no code twice.
void expect_consistent(const Wall& w) {
    // Both counts are rebuilt from the tiles themselves and indexed by kind, then compared as
    // whole arrays, so a kind that should be zero is checked too.
    std::array<int32_t, kKindTable> undrawn{};
    std::array<int32_t, kKindTable> unreserved{};
    std::vector<int32_t> codes;
    // Entries before draw_index are already drawn and no longer count.
    for (int32_t j = w.draw_index; j < w.size; ++j) {
        // The check comes before kind_of, whose result is used as an index. A failed ASSERT leaves
        // only this helper; the calling test goes on.
        ASSERT_TRUE(is_tile_code(w.tiles[j])) << j;
        ++undrawn[kind_of(w.tiles[j])];
        // A reserved tile still counts as undrawn but not as unreserved.
        unreserved[kind_of(w.tiles[j])] += w.reserved[j] ? 0 : 1;
        codes.push_back(w.tiles[j]);
    }
    EXPECT_EQ(undrawn, w.undrawn);
    EXPECT_EQ(unreserved, w.unreserved);
    // Sorting brings equal codes side by side, which is all adjacent_find can detect.
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(std::adjacent_find(codes.begin(), codes.end()), codes.end());
}

TEST(Wall, EachModeHoldsItsTileSetShuffled) {
    struct Case {
        int32_t mode;
        int32_t size;
    };
    for (Case c : {Case{2, 136}, Case{3, 108}, Case{4, 136}}) {
        // The fixed seed makes each run the same. Rng keeps a pointer to state, so state must
        // outlive it.
        uint32_t state = 7;
        Rng rng{&state};
        Wall w;
        build_wall(w, c.mode, rng);
        EXPECT_EQ(w.size, c.size);
        // The entry just past the last tile holds the end mark, so tiles needs room for size + 1
        // entries.
        EXPECT_EQ(w.tiles[static_cast<size_t>(c.size)], kListEnd);
        std::map<int32_t, int32_t> kinds;
        for (int32_t j = 0; j < w.size; ++j) {
            ++kinds[kind_of(w.tiles[j])];
        }
        for (int32_t k = 1; k <= 37; ++k) {
            // Indexing the map creates a zero for a kind that never turned up, so kinds missing
            // from a mode's set are compared as well.
            EXPECT_EQ(kinds[k], copies_in_set(c.mode, k)) << "mode " << c.mode << " kind " << k;
        }
        expect_consistent(w);
        // Counts the rising neighbours. A sorted wall of 136 would have 135 against a limit of
        // 102, while a shuffled one has about half, near 67.
        int32_t in_order = 0;
        for (int32_t j = 1; j < w.size; ++j) {
            in_order += w.tiles[j] > w.tiles[j - 1] ? 1 : 0;
        }
        EXPECT_LT(in_order, w.size * 3 / 4) << "shuffled";
    }
}

TEST(Wall, DrawsSkipReservedTilesAndReturnsKeepTheCounts) {
    uint32_t state = 11;
    Rng rng{&state};
    Wall w;
    build_wall(w, 4, rng);
    int32_t first_kind = kind_of(w.tiles[0]);
    // Reserve every copy of the kind at the front: no draw may give it.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(reserve_kind(w, first_kind));
    }
    // All four copies are reserved by now, so a fifth request must fail.
    EXPECT_FALSE(reserve_kind(w, first_kind));
    EXPECT_EQ(w.unreserved[first_kind], 0);
    std::vector<int32_t> drawn;
    int32_t draws = 0;
    // The loop ends when only reserved tiles are left, not when the wall is empty.
    for (int32_t t = draw_tile(w); t != kListEnd; t = draw_tile(w)) {
        EXPECT_NE(kind_of(t), first_kind);
        drawn.push_back(t);
        expect_consistent(w);
        // Every tenth draw goes back and leaves the list, so a round of ten still uses up nine
        // tiles and the loop ends. The counts after a return are checked on the next draw.
        if (++draws % 10 == 0) {
            return_tile(w, drawn.back(), rng);
            drawn.pop_back();
        }
    }
    // The 136 tiles less the 4 reserved ones. With the returns this takes 146 draws, 14 of them
    // given back.
    EXPECT_EQ(drawn.size(), 132u);
    EXPECT_EQ(take_kind(w, first_kind, TakeFrom::Unreserved), kListEnd);
    // Only reserved copies remain, so the unreserved take fails and this one succeeds, bringing
    // the undrawn count of the kind from 4 to 3.
    int32_t planted = take_kind(w, first_kind, TakeFrom::ReservedFirst);
    EXPECT_EQ(kind_of(planted), first_kind);
    EXPECT_EQ(w.undrawn[first_kind], 3);
    expect_consistent(w);
}

} // namespace
} // namespace tovrel::mahjong::test
