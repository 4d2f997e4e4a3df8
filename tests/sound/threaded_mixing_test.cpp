// The engine on real threads and real time: the device's own thread mixes
// while the streaming thread refills and the main thread sends requests (the
// thread sanitizer's run, make test-tsan, watches this one).
#include "platform/headless/headless_platform.h"
#include "platform/silent_audio.h"
#include "sound/audio_engine.h"
#include "support/temp_dir.h"
#include "tone/tone.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace tovrel::test {
namespace {

// Real time, and a device thread that pulls the mixer as a sound card would.
class RealTimePlatform final : public Platform {
  public:
    BoxAnswer message_box(BoxKind, std::string_view, std::string_view) override {
        return BoxAnswer::Ok;
    }
    void set_clipboard_text(std::string_view) override {}
    uint64_t now_ms() override {
        return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now().time_since_epoch())
                                         .count());
    }
    void sleep_ms(uint32_t ms) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    bool create_window(std::string_view, int32_t, int32_t) override { return true; }
    void set_window_title(std::string_view) override {}
    bool poll_event(PlatformEvent&) override { return false; }
    bool open_audio(const AudioFormat& format, AudioPull pull) override {
        device_.start(format, std::move(pull));
        return true;
    }
    void close_audio() override { device_.stop(); }

  private:
    SilentAudio device_;
};

TEST(ThreadedMixing, StreamsPlayAndEndWhileTheMainThreadAsks) {
    TempDir dir;
    ToneShape shape;
    shape.ms = 400;
    std::vector<uint8_t> wav = pcm_wav_file(tone_samples(shape), 2, 44100);
    dir.write("data/t.wav", std::string(wav.begin(), wav.end()));
    RealTimePlatform platform;
    MessageBoxes boxes{platform};
    Storage storage{boxes, dir.path()};
    ASSERT_EQ(register_group(storage, "data", false), 0);
    AudioEngine engine(platform, storage);
    ASSERT_EQ(audio_init(engine), 0);
    stop_all_streams(engine);
    int32_t once = stream_start(engine, "t.wav", "", 1000, false);
    int32_t looping = stream_start(engine, "t.wav", "", 800, true);
    for (int i = 0; i < 30; ++i) {
        stream_set_volume(engine, looping, 500 + 10 * i);
        stream_set_pan(engine, looping, i * 100);
        stream_status(engine, once);
        platform.sleep_ms(30);
    }
    EXPECT_EQ(stream_status(engine, once), 0);
    EXPECT_EQ(stream_status(engine, looping), -1);
    stream_fade_out(engine, looping, 0, 100);
    stop_all_streams(engine);
    EXPECT_EQ(stream_status(engine, looping), 0);
}

} // namespace
} // namespace tovrel::test
