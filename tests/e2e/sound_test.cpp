// Music, effects and their messages in the tovrel program, heard through the
// headless audio capture (--audio-out).
#include "game_runner.h"
#include "tone/tone.h"

#include <gtest/gtest.h>
#include <string>

namespace tovrel::test {
namespace {

// The sample-for-sample checks below hold with MUSICVOL at 1000: what is captured equals the
// generated samples without scaling. There is no voice volume here, so the voice test adds its
// own.
constexpr const char* kEnv = "TITLEBAR e2e-sound\nREG_GLOBAL E2E\nREG_LOCAL SOUND\n"
                             "MUSICVOL 1000\nSOUNDVOL 1000\n";

// Intro and loop part as music; a channel out of range; a damaged effect.
constexpr const char* kScript = R"(.entry $main@GLOBAL
.function $init@GLOBAL
    ret
.function $main@GLOBAL
    spush "loop"
    spush "intro"
    sys.void music_intro 2
    push 2600
    sys.void time_wait 1
    sys music_stat 0
    spush "music_stat"
    sys.void debugout 2
    spush "x"
    push 20
    sys.void voice_ch 2
    push 0
    spush "bad"
    sys.void sound 2
    push 500
    sys.void time_wait 1
    sys.void system_end 0
    ret
)";

// Start and end frequency are the same, so the pitch stays constant and every other field keeps
// its default. The tests treat the result as interleaved stereo at 44100 Hz: 44100 values are half
// a second, not a whole one.
std::vector<int16_t> tone(int32_t ms, double hz) {
    ToneShape shape;
    shape.ms = ms;
    shape.from_hz = shape.to_hz = hz;
    return tone_samples(shape);
}

// Built from the iterators, so zero bytes inside a sound file are kept; going through a C string
// would cut the file at the first one.
std::string text_of(const std::vector<uint8_t>& b) {
    return {b.begin(), b.end()};
}

TEST(SoundGame, TheIntroAndItsLoopPartAreHeardSampleForSample) {
    GameRunner g;
    g.write("fastdata/tovrel.env", kEnv);
    g.pack("fastdata");
    // The different pitches make a wrong part, or a part begun at the wrong place, show up as
    // differing samples.
    const std::vector<int16_t> intro = tone(700, 330), loop = tone(900, 495);
    g.write("data/intro.wav", text_of(pcm_wav_file(intro, 2, 44100)));
    // The script names just "loop", and two files answer to that. Vorbis is lossy, so the exact
    // comparison at the end can only succeed if loop.wav is the one played.
    g.write("data/loop.ogg", text_of(ogg_vorbis_file(loop, 2, 44100)));
    g.write("data/loop.wav", text_of(pcm_wav_file(loop, 2, 44100)));
    g.write("data/bad.wav", "RIFF\x04\0\0\0WAVEjunk");
    g.pack("data");
    g.script("start", kScript);
    g.pack("scenario");
    std::filesystem::path audio = g.log_path("out.wav");
    RunResult r = g.run({"--headless", "--log", g.log_path().string(), "--audio-out",
                         audio.string(), g.game().string()});
    ASSERT_EQ(r.status, 0) << r.err;

    std::string log = read_file(g.log_path());
    // The value is read after 2600 ms. The 700 ms intro and two passes of 900 ms end at about 2500
    // ms, so the loop part is then in its third pass.
    EXPECT_NE(log.find("music_stat -1"), std::string::npos) << log;
    EXPECT_NE(log.find("voice_ch : chは0～20です"), std::string::npos) << log;
    // The script asks for "bad" and the box names bad.wav. The box is answered with ok by itself,
    // so the run goes on to system_end.
    EXPECT_NE(log.find("box error ファイル[bad.wav]が発見できませんでした。 -> ok"),
              std::string::npos)
        << log;

    std::string wav = read_file(audio);
    // The samples are taken to start at byte 44, so a shorter file must stop the test before the
    // pointer and the size below are computed from it.
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(wav.substr(36, 4), "data");
    const auto* bytes = reinterpret_cast<const uint8_t*>(wav.data()) + 44;
    // Counts 16-bit samples of both channels together; half of it is the number of stereo frames.
    size_t data = (wav.size() - 44) / 2;
    // Joins two little-endian bytes: 0x34 0x12 gives 0x1234. The cast brings back the sign, so
    // 0xFE 0xFF becomes -2 and not 65534.
    auto sample = [&](size_t i) {
        return static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    };
    // About 3.1 s of clock time, 44.1 frames a millisecond.
    EXPECT_NEAR(double(data / 2), 3100 * 44.1, 44100 * 0.2);
    // The capture may begin with silence of unknown length, so the start of the music is searched
    // for and not assumed.
    size_t at = 0;
    while (at < data && sample(at) == 0) {
        ++at;
    }
    ASSERT_LT(at, data);
    // The first non-zero sample is the intro's second left sample (its first is 0).
    ASSERT_GE(at, 2u);
    // One frame is two samples, so this goes back to the left sample of the intro's first frame: a
    // first non-zero sample at 1002 puts the start at 1000.
    at -= 2;
    std::vector<int16_t> expected = intro;
    expected.insert(expected.end(), loop.begin(), loop.end());
    // Half a second of the next pass covers the seam from the loop's end to its own start, besides
    // the one from intro to loop. In all 700 + 900 + 500 = 2100 ms are compared, well within the
    // run's 3100 ms.
    expected.insert(expected.end(), loop.begin(), loop.begin() + 44100);
    ASSERT_LE(at + expected.size(), data);
    // Differences are counted, not checked one by one, so a shift of a single sample gives one
    // failure and not many thousands.
    size_t differences = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        differences += sample(at + i) != expected[i];
    }
    EXPECT_EQ(differences, 0u);
}

// music "first", then music_replace "second" while the first pass is still being
// read (the reader keeps up to 1.2 s ahead of what is heard): the second follows it.
constexpr const char* kReplaceScript = R"(.entry $main@GLOBAL
.function $init@GLOBAL
    ret
.function $main@GLOBAL
    spush "first"
    sys.void music 1
    push 300
    sys.void time_wait 1
    spush "second"
    sys.void music_replace 1
    push 3500
    sys.void time_wait 1
    sys.void system_end 0
    ret
)";

TEST(SoundGame, MusicReplaceTakesOverAtTheEndOfThePassWithoutAGap) {
    GameRunner g;
    g.write("fastdata/tovrel.env", kEnv);
    g.pack("fastdata");
    // The replacement is asked for at about 300 ms. With 1.2 s of reading ahead the reader is at
    // 1500 ms at most, so a first pass of 2000 ms still has an end to wait for. A much shorter
    // tone would lose that condition.
    const std::vector<int16_t> first = tone(2000, 262), second = tone(600, 392);
    g.write("data/first.wav", text_of(pcm_wav_file(first, 2, 44100)));
    g.write("data/second.wav", text_of(pcm_wav_file(second, 2, 44100)));
    g.pack("data");
    g.script("start", kReplaceScript);
    g.pack("scenario");
    std::filesystem::path audio = g.log_path("out.wav");
    RunResult r = g.run({"--headless", "--audio-out", audio.string(), g.game().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string wav = read_file(audio);
    const auto* bytes = reinterpret_cast<const uint8_t*>(wav.data()) + 44;
    size_t data = (wav.size() - 44) / 2;
    auto sample = [&](size_t i) {
        return static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    };
    size_t at = 0;
    while (at < data && sample(at) == 0) {
        ++at;
    }
    ASSERT_GE(at, 2u);
    at -= 2;
    std::vector<int16_t> expected = first;
    // Two passes of the second tone show that it loops in its turn. 2000 + 2 * 600 = 3200 ms fit
    // into the 3800 ms the script waits.
    for (int i = 0; i < 2; ++i) {
        expected.insert(expected.end(), second.begin(), second.end());
    }
    ASSERT_LE(at + expected.size(), data);
    size_t differences = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        differences += sample(at + i) != expected[i];
    }
    EXPECT_EQ(differences, 0u);
}

// A voice goes through the message window: the line it opens gets an entry in
// the line-voice table, and the voice is heard.
TEST(SoundGame, AVoiceIsLoggedWithItsLineAndHeard) {
    GameRunner g;
    // The shared settings cover just music and effects, so the voice volume is appended for this
    // game.
    g.write("fastdata/tovrel.env", std::string(kEnv) + "VOICEVOL 1000\n");
    g.pack("fastdata");
    g.write("data/hello.wav", text_of(pcm_wav_file(tone(400, 440), 2, 44100)));
    g.pack("data");
    g.script("start", R"(.entry $main@GLOBAL
.function $init@GLOBAL
    ret
.function $main@GLOBAL
    sys.void console_show 0
    spush "hello"
    sys.void voice 1
    text "花子「こんにちは。」"
    text.end
    sys log_voice_count 0
    spush "voices"
    sys.void debugout 2
    push 600
    sys.void time_wait 1
    sys.void system_end 0
    ret
)");
    g.pack("scenario");
    std::filesystem::path audio = g.log_path("out.wav");
    RunResult r = g.run({"--headless", "--log", g.log_path().string(), "--audio-out",
                         audio.string(), g.game().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(read_file(g.log_path()).find("debug voices 1 \n"), std::string::npos)
        << read_file(g.log_path());
    std::string wav = read_file(audio);
    ASSERT_GT(wav.size(), 44u);
    // A search from byte 44 for anything but zero. The script plays no other sound, so a non-zero
    // byte must come from the voice; its exact samples are not compared.
    EXPECT_NE(wav.find_first_not_of('\0', 44), std::string::npos) << "the voice was not heard";
}

} // namespace
} // namespace tovrel::test
