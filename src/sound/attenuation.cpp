/*
 * Converts linear volumes to hundredths of a decibel and those to Q16 gains, one per stereo side.
 */
#include "sound/attenuation.h"

#include <algorithm>
#include <cmath>

namespace tovrel {

int32_t to_attenuation(int32_t volume, int32_t scale) {
    if (scale <= 0) {
        return 0;
    }
    if (volume <= 0) {
        return kAttenuationFloor;
    }
    // Half volume, 500 of 1000, gives -602.06 and so -602. Zero was returned above because its
    // logarithm is not finite.
    double a = std::trunc(2000.0 * std::log10(static_cast<double>(volume) / scale));
    if (a <= kAttenuationFloor) {
        return kAttenuationFloor;
    }
    if (a >= 0) {
        return 0;
    }
    return static_cast<int32_t>(a);
}

int32_t gain_of_attenuation(int32_t hundredths_db) {
    if (hundredths_db <= kAttenuationFloor) {
        return 0;
    }
    if (hundredths_db >= 0) {
        return kUnityGain;
    }
    return static_cast<int32_t>(std::lround(kUnityGain * std::pow(10.0, hundredths_db / 2000.0)));
}

StereoGain stereo_gain(int32_t attenuation, int32_t pan) {
    pan = std::clamp(pan, -kPanLimit, kPanLimit);
    // Pan only ever lowers a side: attenuation 0 with pan 600 gives left -600, right 0.
    int32_t left = attenuation - std::max(pan, 0);
    int32_t right = attenuation + std::min(pan, 0);
    return {gain_of_attenuation(left), gain_of_attenuation(right)};
}

} // namespace tovrel
