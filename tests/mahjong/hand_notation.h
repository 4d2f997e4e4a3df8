// Hands written as "123m 456p 789s 11z": digits then the suit letter (m
// characters, p circles, s bamboos, z honours 1-7 east to red). Each tile of
// a kind gets the next copy number, so the codes of one hand never repeat.
#pragma once

#include "mahjong/evaluation.h"
#include "mahjong/hand.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

namespace tovrel::mahjong::test {

class TileNamer {
  public:
    std::vector<int32_t> codes(std::string_view text) {
        std::vector<int32_t> out;
        std::vector<int32_t> digits;
        for (char c : text) {
            if (c >= '0' && c <= '9') {
                digits.push_back(c - '0');
                continue;
            }
            int32_t base = c == 'm' ? 0 : c == 'p' ? 10 : c == 's' ? 20 : c == 'z' ? 30 : -1;
            if (base < 0) {
                continue;
            }
            for (int32_t d : digits) {
                int32_t k = base + d;
                out.push_back(k * 10 + next_copy_[k]++ % 4);
            }
            digits.clear();
        }
        return out;
    }

  private:
    std::array<int32_t, kKindTable> next_copy_{};
};

struct MeldText {
    int32_t mark; // kChiFirst, kPonMark, kOpenKanMark or kClosedKanMark
    std::string_view tiles;
};

// The melds at the front, the concealed tiles sorted, the winning tile in
// slot 13 (or the empty slot when win is empty).
inline EvalContext hand_context(std::string_view concealed, std::string_view win,
                                const std::vector<MeldText>& melds = {}) {
    EvalContext ctx;
    TileNamer namer;
    std::fill(std::begin(ctx.tiles), std::end(ctx.tiles), kEmptySlot);
    std::fill(std::begin(ctx.melds), std::end(ctx.melds), 0);
    int32_t s = 0;
    for (const MeldText& m : melds) {
        std::vector<int32_t> t = namer.codes(m.tiles);
        for (int32_t j = 0; j < 3; ++j) {
            ctx.tiles[s + j] = m.mark == kOpenKanMark || m.mark == kClosedKanMark
                                   ? kind_of(t[0]) * 10 + j
                                   : t[static_cast<size_t>(j)];
            ctx.melds[s + j] = m.mark == kChiFirst ? kChiFirst + j : m.mark;
        }
        s += 3;
    }
    std::vector<int32_t> rest = namer.codes(concealed);
    std::sort(rest.begin(), rest.end());
    for (int32_t code : rest) {
        if (s < 13) {
            ctx.tiles[s++] = code;
        }
    }
    std::vector<int32_t> w = namer.codes(win);
    if (!w.empty()) {
        ctx.tiles[13] = w[0];
    }
    return ctx;
}

} // namespace tovrel::mahjong::test
