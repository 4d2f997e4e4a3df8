/*
 * Checks mixed output sample by sample at 44100 Hz, stereo, 16 bits. Test samples go through le16
 * into looping buffers, and mix pulls a number of frames and turns the bytes back into interleaved
 * samples. Each test has its own Mixer, whose output format is set before a buffer is created.
 */
#include "base/le.h"
#include "sound/mixer.h"

#include <gtest/gtest.h>

namespace tovrel::test {
namespace {

std::vector<uint8_t> le16(const std::vector<int16_t>& s) {
    std::vector<uint8_t> b(s.size() * 2);
    for (size_t i = 0; i < s.size(); ++i) {
        store_u16le(&b[2 * i], static_cast<uint16_t>(s[i]));
    }
    return b;
}

std::vector<int16_t> mix(Mixer& m, size_t frames) {
    std::vector<uint8_t> out(frames * 4);
    m.mix(out.data(), out.size());
    std::vector<int16_t> s(frames * 2);
    for (size_t i = 0; i < s.size(); ++i) {
        s[i] = static_cast<int16_t>(load_u16le(&out[2 * i]));
    }
    return s;
}

class MixerTest : public ::testing::Test {
  protected:
    void SetUp() override { mixer.set_output({44100, 2, 16}); }
    Mixer mixer;
};

TEST_F(MixerTest, ItsOwnFormatAtFullVolumeIsExactAndLoops) {
    std::vector<int16_t> ring = {1, -1, 32767, -32768, 1234, -4321, 7, 8};
    MixBuffer* b = mixer.create_buffer(pcm16_format(2, 44100), le16(ring));
    mixer.set_attenuation(b, 0);
    mixer.play(b);
    std::vector<int16_t> got = mix(mixer, 6);
    std::vector<int16_t> expected = ring;
    // Six frames from a ring of four give the whole ring and its first two frames again, which
    // leaves the position at 2 * 4 = 8 bytes.
    expected.insert(expected.end(), ring.begin(), ring.begin() + 4);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(mixer.play_position(b), 8u);
}

TEST_F(MixerTest, StoppedBuffersAreNotHeardAndKeepTheirPlace) {
    MixBuffer* b = mixer.create_buffer(pcm16_format(2, 44100), le16({100, 100, 200, 200}));
    EXPECT_EQ(mix(mixer, 2), (std::vector<int16_t>{0, 0, 0, 0}));
    EXPECT_EQ(mixer.play_position(b), 0u);
    mixer.release_buffer(b);
    EXPECT_EQ(mixer.play_position(b), std::nullopt);
    EXPECT_FALSE(mixer.write(b, 0, nullptr, 0));
}

TEST_F(MixerTest, MonoEightBitAndPanAndSumClamping) {
    WaveFormat mono8{kFormatPcm, 1, 44100, 44100, 1, 8, {}};
    MixBuffer* a = mixer.create_buffer(mono8, {0x80 + 64, 0x80 - 64});
    MixBuffer* b = mixer.create_buffer(pcm16_format(2, 44100), le16({30000, 30000, 30000, 30000}));
    mixer.set_pan(a, -10000); // right side silent
    mixer.play(a);
    mixer.play(b);
    // In 8-bit data 0x80 is silence, so 64 above it becomes 64 * 256 = 16384. On the left 16384 +
    // 30000 passes the 16-bit limit and is held at 32767; on the right only b is heard.
    EXPECT_EQ(mix(mixer, 2), (std::vector<int16_t>{32767, 30000, 30000 - 16384, 30000}));
}

TEST_F(MixerTest, FrequencyResamplesAndWritesWrap) {
    MixBuffer* b = mixer.create_buffer(pcm16_format(1, 22050), le16({0, 0, 0, 0}));
    // Bytes 6 and 7 take the 1000 as the last sample, and the 2000 lands in sample 0.
    ASSERT_TRUE(mixer.write(b, 6, le16({1000, 2000}).data(), 4)); // wraps to the start
    mixer.play(b);
    // Half the output rate: every source sample twice, the odd ones halfway.
    EXPECT_EQ(mix(mixer, 4), (std::vector<int16_t>{2000, 2000, 1000, 1000, 0, 0, 0, 0}));
    mixer.set_frequency(b, 44100);
    // Four output frames at half the rate used two source samples, 4 bytes; the new frequency must
    // not move that position.
    EXPECT_EQ(mixer.play_position(b), 4u);
}

} // namespace
} // namespace tovrel::test
