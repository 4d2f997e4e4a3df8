/*
 * Hands out row ranges to parts running at the same time, without a lock. Each share is one 64-bit
 * word holding front and end, and both next and steal change it by compare-exchange, so an owner
 * and a thief cannot take the same row. Relaxed order is enough for that, as the word carries only
 * row numbers and publishes no other data.
 */
#include "graphics/row_split.h"

#include <cassert>

namespace tovrel {
namespace {

uint64_t pack(int32_t front, int32_t end) {
    return uint64_t(uint32_t(front)) << 32 | uint32_t(end);
}
int32_t front_of(uint64_t v) {
    return int32_t(uint32_t(v >> 32));
}
int32_t end_of(uint64_t v) {
    return int32_t(uint32_t(v));
}

// Taking fewer rows than this costs more in the rows interpolated again at the
// new start than it saves.
constexpr int32_t kSmallestSteal = 2 * RowSplit::kPiece;

} // namespace

RowSplit::RowSplit(int32_t rows, int parts) : parts_(parts) {
    assert(parts >= 1 && parts <= kMaxParts && rows >= 0);
    int32_t share = rows / parts;
    // 100 rows in 3 parts give [0, 33), [33, 66) and [66, 100); entries beyond parts start empty.
    for (int i = 0; i < kMaxParts; ++i) {
        int32_t front = i < parts ? i * share : rows;
        int32_t end = i < parts - 1 ? (i + 1) * share : rows;
        shares_[size_t(i)].rows.store(pack(front, end), std::memory_order_relaxed);
    }
}

bool RowSplit::next(int part, int32_t& first, int32_t& last) {
    std::atomic<uint64_t>& own = shares_[size_t(part)].rows;
    for (;;) {
        uint64_t v = own.load(std::memory_order_relaxed);
        int32_t front = front_of(v), end = end_of(v);
        if (front >= end) {
            if (!steal(part)) {
                return false;
            }
            // The stolen range is read afresh, since another part may already have cut it.
            continue;
        }
        int32_t take = end - front < kPiece ? end - front : kPiece;
        if (own.compare_exchange_weak(v, pack(front + take, end), std::memory_order_relaxed)) {
            first = front;
            last = front + take;
            return true;
        }
    }
}

bool RowSplit::steal(int part) {
    for (;;) {
        int victim = -1;
        uint64_t seen = 0;
        int32_t most = kSmallestSteal - 1;
        for (int i = 0; i < parts_; ++i) {
            uint64_t v = shares_[size_t(i)].rows.load(std::memory_order_relaxed);
            if (end_of(v) - front_of(v) > most) {
                most = end_of(v) - front_of(v);
                victim = i;
                seen = v;
            }
        }
        // Shares under 16 rows stay with their owners, so false does not mean that the job is
        // finished.
        if (victim < 0) {
            return false;
        }
        // The victim keeps the odd row: [10, 31) splits into [10, 21) and [21, 31).
        int32_t end = end_of(seen), middle = end - most / 2;
        if (shares_[size_t(victim)].rows.compare_exchange_strong(seen, pack(front_of(seen), middle),
                                                                 std::memory_order_relaxed)) {
            // Nobody takes from an empty share, so this store races with no one.
            shares_[size_t(part)].rows.store(pack(middle, end), std::memory_order_relaxed);
            return true;
        }
    }
}

} // namespace tovrel
