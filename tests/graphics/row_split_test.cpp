/*
 * Checks that RowSplit gives out the rows of a job in small ranges, each row to exactly one
 * caller. A part calls next() until it returns false: it starts in its own equal share and, when
 * that is used up, takes rows from the shares of others. Two tests ask from a single thread in a
 * fixed order, and the last uses real threads, one of them late, to see its share taken over.
 */
#include "graphics/row_split.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace tovrel::test {
namespace {

// Takes every range the split hands out, pick choosing which worker asks each
// time; gives how often each row went out and checks each range's shape.
std::vector<int> drain(RowSplit& split, int32_t rows, int parts, int (*pick)(int call, int parts)) {
    std::vector<int> seen(size_t(rows), 0);
    std::vector<bool> done(size_t(parts), false);
    int finished = 0;
    for (int call = 0; finished < parts; ++call) {
        int part = pick(call, parts);
        // A picker may name a part that has already been told there is nothing left; the lowest
        // unfinished part then asks instead. One exists, as finished < parts.
        if (done[size_t(part)]) {
            part = 0;
            while (done[size_t(part)]) {
                ++part;
            }
        }
        int32_t first = -1, last = -1;
        if (!split.next(part, first, last)) {
            done[size_t(part)] = true;
            ++finished;
            continue;
        }
        EXPECT_TRUE(0 <= first && first < last && last <= rows) << first << ".." << last;
        EXPECT_LE(last - first, RowSplit::kPiece);
        for (int32_t r = first; r < last; ++r) {
            ++seen[size_t(r)];
        }
    }
    return seen;
}

TEST(RowSplit, EveryRowGoesOutExactlyOnceWhateverOrderThePartsAsk) {
    int (*orders[])(int, int) = {
        [](int call, int parts) { return call % parts; },                  // in turn
        [](int, int) { return 0; },                                        // the caller alone
        [](int call, int parts) { return call % 7 == 0 ? parts - 1 : 0; }, // one slow part
    };
    // With 0 rows each part must be refused at once, and when part 0 asks alone it must be given
    // the shares of the others too.
    for (int32_t rows : {0, 1, 7, 15, 16, 17, 99, 100, 101, 479, 1440}) {
        for (int parts : {1, 2, 4}) {
            for (auto order : orders) {
                RowSplit split(rows, parts);
                EXPECT_EQ(drain(split, rows, parts, order), std::vector<int>(size_t(rows), 1))
                    << rows << " rows, " << parts << " parts";
            }
        }
    }
}

TEST(RowSplit, EachPartStartsWithItsEqualShare) {
    // 103 / 4 = 25, so the shares start at 0, 25, 50 and 75, with 3 rows left over.
    RowSplit split(103, 4);
    for (int part = 0; part < 4; ++part) {
        int32_t first, last;
        ASSERT_TRUE(split.next(part, first, last));
        EXPECT_EQ(first, part * 25);
        EXPECT_EQ(last, part * 25 + RowSplit::kPiece);
    }
}

TEST(RowSplit, PartsThatFinishTakeOverTheRowsOfOneThatIsHeldUp) {
    const int32_t rows = 4000;
    RowSplit split(rows, 4);
    std::vector<std::vector<int32_t>> taken(4);
    std::vector<std::thread> threads;
    for (int part = 0; part < 4; ++part) {
        // Each thread appends to its own vector, so no lock is needed; the counting waits for the
        // joins.
        threads.emplace_back([&, part] {
            if (part == 3) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            int32_t first, last;
            while (split.next(part, first, last)) {
                for (int32_t r = first; r < last; ++r) {
                    taken[size_t(part)].push_back(r);
                }
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    std::vector<int> seen(size_t(rows), 0);
    for (const auto& rows_of_part : taken) {
        for (int32_t r : rows_of_part) {
            ++seen[size_t(r)];
        }
    }
    EXPECT_EQ(seen, std::vector<int>(size_t(rows), 1));
    // An equal share is 1000 rows; the late part must end with fewer than 4000 / 4 / 8 = 125.
    EXPECT_LT(taken[3].size(), size_t(rows / 4 / 8)) << "the held-up part kept most of its share";
}

} // namespace
} // namespace tovrel::test
