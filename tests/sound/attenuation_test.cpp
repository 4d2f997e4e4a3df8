/*
 * Checks how volumes become attenuations in hundredths of a decibel, how those become gains, and
 * how the mixer treats a repeated value.
 */
#include "sound/attenuation.h"
#include "sound/mixer.h"

#include <gtest/gtest.h>

namespace tovrel::test {
namespace {

TEST(Attenuation, VolumesOnTheThousandScale) {
    // The value is 2000 * log10(volume / scale), cut towards zero: 500 of 1000 gives -602, and 999
    // gives -0.87, so 0. A scale of 0 or less counts as full volume.
    const struct {
        int32_t volume, scale, expected;
    } cases[] = {
        {1000, 1000, 0},  {2000, 1000, 0},   {500, 1000, -602},   {100, 1000, -2000},
        {1, 1000, -6000}, {0, 1000, -10000}, {-5, 1000, -10000},  {650, 1000, -374},
        {500, 0, 0},      {500, -3, 0},      {1, 100000, -10000}, {999, 1000, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(to_attenuation(c.volume, c.scale), c.expected) << c.volume << "/" << c.scale;
    }
}

TEST(Attenuation, GainsAndThePanLaw) {
    EXPECT_EQ(gain_of_attenuation(0), kUnityGain);
    EXPECT_EQ(gain_of_attenuation(-10000), 0);
    EXPECT_NEAR(gain_of_attenuation(-602), kUnityGain / 2, 40);
    StereoGain left_only = stereo_gain(0, -10000);
    EXPECT_EQ(left_only.left, kUnityGain);
    EXPECT_EQ(left_only.right, 0);
    // A positive pan lowers the left side: -602 - 602 = -1204, about a quarter, while the right
    // stays at half.
    StereoGain right_lowered = stereo_gain(-602, 602);
    EXPECT_NEAR(right_lowered.left, kUnityGain / 4, 40);
    EXPECT_NEAR(right_lowered.right, kUnityGain / 2, 40);
}

TEST(Attenuation, TheSameValueTwiceMovesByOneHundredth) {
    Mixer mixer;
    mixer.set_output({44100, 2, 16});
    MixBuffer* b = mixer.create_buffer(pcm16_format(2, 44100), std::vector<uint8_t>(400, 0));
    ASSERT_NE(b, nullptr);
    // Each request is compared with the value last set. At -10000 the step goes up, to -9999.
    const struct {
        int32_t asked, set;
    } steps[] = {{0, 0},       {0, -1},          {0, 0},          {-602, -602},
                 {-602, -603}, {-10000, -10000}, {-10000, -9999}, {-10000, -10000}};
    for (const auto& s : steps) {
        EXPECT_EQ(mixer.set_attenuation(b, s.asked), s.set) << s.asked;
    }
}

} // namespace
} // namespace tovrel::test
