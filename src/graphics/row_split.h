// The destination rows of a threaded scaling job shared out among its parts.
// Part i starts with the i-th equal share (the last share also takes the
// remainder) and works through it from the front a few rows at a time; a part
// whose share is used up takes the back half of the largest share left. A part
// on a slow or shared processor then holds the job up by a few rows instead of
// a whole share.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace tovrel {

class RowSplit {
  public:
    static constexpr int kMaxParts = 4;
    // Rows a part takes from the front of its share at a time.
    static constexpr int32_t kPiece = 8;

    RowSplit(int32_t rows, int parts);

    // The next rows [first, last) for part; false when none are left to take.
    bool next(int part, int32_t& first, int32_t& last);

  private:
    bool steal(int part);

    // Per part: the share's front row in the high half, its end in the low half.
    struct alignas(64) Share {
        std::atomic<uint64_t> rows;
    };
    std::array<Share, kMaxParts> shares_;
    int parts_;
};

} // namespace tovrel
