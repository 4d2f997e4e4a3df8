#include "sound/fast_voice.h"

#include <gtest/gtest.h>

namespace tovrel::test {
namespace {

std::vector<uint8_t> bytes_of(const std::vector<int16_t>& s) {
    std::vector<uint8_t> b;
    for (int16_t v : s) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
    }
    return b;
}

TEST(FastVoice, ShortInputGivesNothing) {
    EXPECT_TRUE(fast_voice_compress(std::vector<uint8_t>(1022, 0x10)).empty());
    EXPECT_TRUE(fast_voice_compress({}).empty());
}

TEST(FastVoice, StretchesOfTheSquareWave) {
    // Falls after samples 349, 449, ...: from 0 the cut is at 350, from there
    // 300 samples are kept, 300 dropped, 300 kept; then fewer than 512 are left.
    std::vector<int16_t> in(2000);
    for (size_t i = 0; i < in.size(); ++i) {
        in[i] = i % 100 < 50 ? 1000 : -1000;
    }
    std::vector<uint8_t> out = fast_voice_compress(bytes_of(in));
    std::vector<int16_t> expected;
    for (size_t start : {350, 950}) {
        expected.insert(expected.end(), in.begin() + long(start), in.begin() + long(start + 300));
    }
    EXPECT_EQ(out, bytes_of(expected));
}

} // namespace
} // namespace tovrel::test
