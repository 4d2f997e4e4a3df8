// A script machine with the sound calls and a sound subsystem on the headless
// platform: its virtual clock steps the streaming thread, and every mixed byte
// is kept for the test to read.
#pragma once

#include "sound/sound.h"
#include "sound/sound_calls.h"
#include "tone/tone.h"
#include "vm_fixture.h"

#include <map>
#include <string>
#include <vector>

namespace tovrel::test {

class SoundTest : public VmTest {
  protected:
    void SetUp() override {
        VmTest::SetUp();
        register_sound_calls(vm.syscalls);
        vm.sound = &sound;
        sound.hooks.setting = [this](SoundSetting s) { return settings[s]; };
        sound.engine.warning_box = [this](std::string_view t) { warnings.emplace_back(t); };
        platform.audio().keep_in_memory();
    }
    void TearDown() override { VmTest::TearDown(); }

    void put(const std::string& name, const std::vector<uint8_t>& bytes) {
        dir.write("data/" + name, std::string(bytes.begin(), bytes.end()));
    }
    void register_data() { ASSERT_EQ(register_group(storage, "data", false), 0); }
    // Moves the clock on; the streaming thread runs its cycles on the way.
    void pass(uint32_t ms) { platform.sleep_ms(ms); }
    // Frames of the mixed output: left and right samples interleaved.
    std::vector<int16_t> mixed() const {
        const std::vector<uint8_t>& b = platform.audio().kept();
        std::vector<int16_t> s(b.size() / 2);
        for (size_t i = 0; i < s.size(); ++i) {
            s[i] = static_cast<int16_t>(b[2 * i] | (b[2 * i + 1] << 8));
        }
        return s;
    }
    // Where the samples first appear in the mixed output (a frame index), or -1.
    static long find_frames(const std::vector<int16_t>& haystack,
                            const std::vector<int16_t>& needle, size_t from = 0) {
        for (size_t i = from; i + needle.size() <= haystack.size(); i += 2) {
            if (std::equal(needle.begin(), needle.begin() + 64, haystack.begin() + i) &&
                std::equal(needle.begin(), needle.end(), haystack.begin() + i)) {
                return static_cast<long>(i / 2);
            }
        }
        return -1;
    }
    static std::vector<int16_t> tone(int32_t ms, double hz, int32_t channels = 2,
                                     int32_t rate = 44100) {
        ToneShape shape;
        shape.ms = ms;
        shape.from_hz = shape.to_hz = hz;
        shape.channels = channels;
        shape.rate = rate;
        return tone_samples(shape);
    }

    std::map<SoundSetting, int32_t> settings = {
        {SoundSetting::MusicVolume, 1000}, {SoundSetting::VoiceVolume, 1000},
        {SoundSetting::SoundVolume, 1000}, {SoundSetting::PlayMusic, 1},
        {SoundSetting::PlaySound, 1},      {SoundSetting::TalkMale, 1},
        {SoundSetting::TalkFemale, 1},     {SoundSetting::ReprotNoVoice, 1},
        {SoundSetting::LogNoVoice, 0},     {SoundSetting::FastVoicePlay, 0}};
    std::vector<std::string> warnings;
    Sound sound{platform, storage, vm};
};

} // namespace tovrel::test
