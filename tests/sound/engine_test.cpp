// The audio engine with its streaming thread, stepped by the virtual clock.
#include "riff_samples.h"
#include "sound/stream_service.h"
#include "sound_fixture.h"

#include <climits>

namespace tovrel::test {
namespace {

// Starting a stream only gives an id; the work is done by the streaming thread while pass() moves
// the virtual clock, and mixed() returns the output so far.
class EngineTest : public SoundTest {
  protected:
    void SetUp() override {
        SoundTest::SetUp();
        put("one.wav", pcm_wav_file(one, 2, 44100));
        put("a.wav", pcm_wav_file(a, 2, 44100));
        put("b.wav", pcm_wav_file(b, 2, 44100));
        register_data();
        // The engine is set up after the files are registered and before the thread starts.
        ASSERT_EQ(audio_init(e()), 0);
        stop_all_streams(e()); // starts the streaming thread
    }
    AudioEngine& e() { return sound.engine; }
    size_t stream_count() {
        // The streaming thread changes this list, so even its size is read under the lock.
        std::lock_guard lock(e().stream_lock);
        return e().streams.size();
    }
    // The samples from the frame on, count frames.
    std::vector<int16_t> frames_at(const std::vector<int16_t>& out, long frame, size_t count) {
        // Output is interleaved stereo, so a frame is two samples. Callers pass a tone's size
        // halved, and the range must lie within out.
        auto begin = out.begin() + frame * 2;
        return {begin, begin + static_cast<long>(count * 2)};
    }

    // In frames the tones are 44100, 39690 and 30870 long; the tests below find where one pass
    // ends from these lengths.
    const std::vector<int16_t> one = tone(1000, 440);
    const std::vector<int16_t> a = tone(900, 300);
    const std::vector<int16_t> b = tone(700, 520);
};

TEST_F(EngineTest, ANonLoopingStreamPlaysOnceExactlyAndEnds) {
    // The name is found although the file was stored in lower case.
    int32_t id = stream_start(e(), "ONE.wav", "", 1000, false);
    EXPECT_EQ(stream_status(e(), id), 1);
    pass(700);
    EXPECT_EQ(stream_status(e(), id), 1);
    pass(2000);
    EXPECT_EQ(stream_status(e(), id), 0);
    EXPECT_EQ(stream_count(), 0u);
    EXPECT_EQ(e().mixer.buffer_count(), 1u); // the silent buffer
    std::vector<int16_t> out = mixed();
    // Only the first 64 samples are searched for. The loop then compares the rest, so a failure
    // names the first wrong sample.
    long at = find_frames(out, {one.begin(), one.begin() + 64});
    for (size_t i = 0; at >= 0 && i < one.size(); ++i) {
        if (out[size_t(at) * 2 + i] != one[i]) {
            ADD_FAILURE() << "first difference at sample " << i << " of " << one.size();
            break;
        }
    }
    ASSERT_GE(at, 0);
    // Playback starts with the thread's first service, 80 to 200 ms in.
    EXPECT_GE(at, 44100 * 80 / 1000);
    EXPECT_LE(at, 44100 * 220 / 1000);
    // Searching again from one frame further on must find nothing, which shows that the tone was
    // played once.
    EXPECT_EQ(find_frames(out, one, size_t(at + 1) * 2), -1);
}

TEST_F(EngineTest, ALoopingStreamReportsItsFirstPassAndGoesOn) {
    int32_t id = stream_start(e(), "one.wav", "", 1000, true);
    pass(600);
    EXPECT_EQ(stream_status(e(), id), 1);
    pass(1500);
    EXPECT_EQ(stream_status(e(), id), -1);
    // Clears the mark of the finished pass: the status is 1 again until the next pass ends.
    stream_clear_played(e(), id);
    EXPECT_EQ(stream_status(e(), id), 1);
    pass(3000);
    EXPECT_EQ(stream_status(e(), id), -1);
    std::vector<int16_t> out = mixed();
    long at = find_frames(out, one);
    ASSERT_GE(at, 0);
    // One pass is 44100 frames, so a match exactly there means no gap between passes.
    EXPECT_EQ(frames_at(out, at + 44100, one.size() / 2), one);
    EXPECT_EQ(frames_at(out, at + 2 * 44100, one.size() / 2), one);
    stream_stop(e(), id);
    EXPECT_EQ(stream_status(e(), id), 0);
}

TEST_F(EngineTest, FadeOuts) {
    // Before the file is opened: removed without being opened.
    int32_t early = stream_start(e(), "nothing-here.wav", "", 1000, false);
    // No time has passed since the start, so the missing file is never tried and never listed.
    stream_fade_out(e(), early, 0, 500);
    EXPECT_EQ(stream_status(e(), early), 0);
    pass(300);
    EXPECT_EQ(stream_count(), 0u);
    EXPECT_TRUE(take_missing_files(e()).empty());
    // A duration of 0: removed at the next cycle, no fade.
    int32_t now = stream_start(e(), "one.wav", "", 1000, true);
    pass(300);
    stream_fade_out(e(), now, 0, 0);
    // The status is 0 immediately, but the stream stays in the list until the thread's next cycle.
    EXPECT_EQ(stream_status(e(), now), 0);
    pass(200);
    EXPECT_EQ(stream_count(), 0u);
    // Over 500 ms: quieter and quieter, then gone.
    int32_t slow = stream_start(e(), "one.wav", "", 1000, true);
    pass(400);
    size_t begin = mixed().size();
    stream_fade_out(e(), slow, 0, 500);
    EXPECT_EQ(stream_status(e(), slow), 1);
    pass(300);
    EXPECT_EQ(stream_status(e(), slow), 1);
    pass(400);
    EXPECT_EQ(stream_status(e(), slow), 0);
    std::vector<int16_t> out = mixed();
    auto peak = [&](size_t from, size_t frames) {
        int32_t m = 0;
        for (size_t i = from; i < from + 2 * frames; ++i) {
            m = std::max(m, std::abs(int32_t(out[i])));
        }
        return m;
    };
    // 8820 samples are 4410 frames, the last 100 ms before the fade.
    int32_t before = peak(begin - 8820, 4410);
    // 2 * 44100 * 300 / 1000 = 26460 samples, so this looks 300 ms into the 500 ms fade.
    int32_t middle = peak(begin + 2 * 44100 * 300 / 1000, 4410);
    EXPECT_GT(before, 15000);
    EXPECT_LT(middle, before * 3 / 4);
    EXPECT_EQ(peak(out.size() - 8820, 4410), 0);
}

TEST_F(EngineTest, TheQueuedFileFollowsThePassWithoutAGap) {
    int32_t id = stream_start(e(), "a.wav", "", 1000, true);
    pass(300);
    // Queued during the first pass of a.wav, which still plays to its end; then b.wav takes over
    // and repeats.
    stream_queue_next(e(), id, "B.wav", "", true);
    EXPECT_EQ(stream_status(e(), id), 1);
    pass(3000);
    EXPECT_EQ(stream_status(e(), id), -1);
    std::vector<int16_t> out = mixed();
    long at = find_frames(out, a);
    ASSERT_GE(at, 0);
    long after = at + long(a.size() / 2);
    EXPECT_EQ(frames_at(out, after, b.size() / 2), b);
    EXPECT_EQ(frames_at(out, after + long(b.size() / 2), b.size() / 2), b);
}

TEST_F(EngineTest, AnIntroIsFollowedByItsLoopPartOverAndOver) {
    int32_t id = stream_start(e(), "a.wav", "b.wav", 1000, true);
    // Long enough for the late start of about 200 ms, the 900 ms intro and two loop passes of 700
    // ms, 2500 ms in all.
    pass(2600);
    EXPECT_EQ(stream_status(e(), id), -1);
    std::vector<int16_t> out = mixed();
    long at = find_frames(out, a);
    ASSERT_GE(at, 0);
    long loop = at + long(a.size() / 2);
    for (int pass_no = 0; pass_no < 2; ++pass_no) {
        EXPECT_EQ(frames_at(out, loop + pass_no * long(b.size() / 2), b.size() / 2), b) << pass_no;
    }
}

TEST_F(EngineTest, VolumePanPauseAndResume) {
    // Must come before the start, because the next stream started takes the pending pan.
    set_pending_pan(e(), -10000);
    int32_t id = stream_start(e(), "one.wav", "", 500, true);
    pass(400);
    std::vector<int16_t> out = mixed();
    // 300 ms in, 13230 frames, is past the start delay, so the tone is sounding.
    const long at = 44100 * 300 / 1000;
    // 500 is -602 hundredths of a decibel: half the tone's 16383; the right side silent.
    int32_t peak_left = 0, peak_right = 0;
    for (long i = 2 * at; i < 2 * (at + 4410); i += 2) {
        peak_left = std::max(peak_left, std::abs(int32_t(out[i])));
        peak_right = std::max(peak_right, std::abs(int32_t(out[i + 1])));
    }
    EXPECT_NEAR(peak_left, 8193, 2);
    EXPECT_EQ(peak_right, 0);
    stream_pause(e(), id);
    pass(300);
    // Counted only after 300 ms, so sound still in the buffers when the pause came is left out of
    // the silence check.
    size_t paused = mixed().size();
    pass(300);
    std::vector<int16_t> during = mixed();
    EXPECT_TRUE(
        std::all_of(during.begin() + long(paused), during.end(), [](int16_t s) { return s == 0; }));
    stream_resume(e(), id);
    pass(300);
    std::vector<int16_t> resumed = mixed();
    EXPECT_FALSE(std::all_of(resumed.begin() + long(during.size()), resumed.end(),
                             [](int16_t s) { return s == 0; }));
}

TEST_F(EngineTest, AFileThatCannotBeOpenedEndsWithItsName) {
    // Four bytes of a RIFF header exist as a file but cannot be opened as a wave. The name comes
    // back in lower case, and taking the list empties it.
    put("broken.wav", {'R', 'I', 'F', 'F'});
    int32_t id = stream_start(e(), "Broken.wav", "", 1000, false);
    pass(300);
    EXPECT_EQ(stream_status(e(), id), 0);
    EXPECT_EQ(take_missing_files(e()), std::vector<std::string>{"broken.wav"});
    EXPECT_TRUE(take_missing_files(e()).empty());
}

TEST_F(EngineTest, StopAllEndsEveryStream) {
    stream_start(e(), "one.wav", "", 1000, true);
    stream_start(e(), "a.wav", "", 1000, true);
    pass(400);
    stop_all_streams(e());
    // No time is passed here: the streams are gone when the call returns, and only the silent
    // buffer remains.
    EXPECT_EQ(stream_count(), 0u);
    EXPECT_EQ(e().mixer.buffer_count(), 1u);
}

TEST(Deadlines, PastOrTooFarCountsAsReached) {
    const struct {
        int32_t deadline, now;
        bool reached;
    } cases[] = {{999, 1000, true},
                 {1100, 1000, false},
                 {80999, 1000, false},
                 {81000, 1000, true},
                 {INT32_MIN + 5, INT32_MAX, false},
                 {INT32_MAX, INT32_MIN + 5, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(deadline_reached(c.deadline, c.now), c.reached) << c.deadline << " " << c.now;
    }
}

} // namespace
} // namespace tovrel::test
