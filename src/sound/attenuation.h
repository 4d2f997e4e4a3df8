// Volumes as the output buffers take them: attenuation in hundredths of a
// decibel (0 = full, -10000 = silent), pan as the attenuation of one side.
#pragma once

#include <cstdint>

namespace tovrel {

inline constexpr int32_t kVolumeScale = 1000;
inline constexpr int32_t kAttenuationFloor = -10000;
inline constexpr int32_t kPanLimit = 10000;
// Gains are Q16: 65536 passes a sample unchanged.
inline constexpr int32_t kUnityGain = 65536;

// 2000 x log10(v / scale) truncated toward zero, within -10000..0.
int32_t to_attenuation(int32_t volume, int32_t scale);

// The gain of an attenuation; -10000 and below is silence.
int32_t gain_of_attenuation(int32_t hundredths_db);

struct StereoGain {
    int32_t left;
    int32_t right;
};

// A pan below 0 lowers the right side by its amount, above 0 the left side.
StereoGain stereo_gain(int32_t attenuation, int32_t pan);

} // namespace tovrel
