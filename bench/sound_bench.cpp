// Sound: decoding a 60 s Ogg file through our source and through libvorbisfile
// in the same run; the mixer's cost per second of audio with 8 Streams; the
// streaming thread's CPU while 2 Streams play (a minute on the virtual clock).
#include "peer_ratio.h"
#include "platform/headless/headless_platform.h"
#include "sound/audio_engine.h"
#include "sound/mixer.h"
#include "sound/sound_source.h"
#include "tone/tone.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <pthread.h>
#include <time.h>
#include <vorbis/vorbisfile.h>

namespace tovrel::bench {
namespace {

// One minute of a stereo sweep, encoded once.
const std::vector<uint8_t>& minute_ogg() {
    static const std::vector<uint8_t> file = [] {
        ToneShape shape;
        shape.ms = 60000;
        shape.from_hz = 110;
        shape.to_hz = 1760;
        return ogg_vorbis_file(tone_samples(shape), 2, 44100);
    }();
    return file;
}

// A folder of its own for the run, removed afterwards.
struct Folder {
    Folder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tovrel-bench-XXXXXX").string();
        path = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~Folder() { std::filesystem::remove_all(path); }
    std::filesystem::path operator/(const char* name) const { return path / name; }
    std::filesystem::path path;
};

struct Game {
    Game() {
        const std::vector<uint8_t>& f = minute_ogg();
        std::filesystem::create_directories(dir / "data");
        std::ofstream(dir / "data" / "minute.ogg", std::ios::binary)
            .write(reinterpret_cast<const char*>(f.data()), std::streamsize(f.size()));
        register_group(storage, "data", false);
    }
    Folder dir;
    HeadlessPlatform platform{nullptr};
    MessageBoxes boxes{platform};
    Storage storage{boxes, dir.path};
};

void ogg_ours(benchmark::State& state) {
    Game game;
    size_t bytes = 0;
    for (auto _ : state) {
        Stream s;
        s.file_name = "minute.ogg";
        if (!open_source(game.storage, s)) {
            state.SkipWithError("open failed");
            return;
        }
        bytes = 0;
        while (s.stop_time == 0) {
            bytes += read_source(game.storage, s, 1).size();
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["MB"] = double(bytes) / 1e6;
}

void ogg_vorbisfile(benchmark::State& state) {
    Game game;
    std::string path = (game.dir / "data" / "minute.ogg").string();
    std::vector<char> buffer(35280);
    size_t bytes = 0;
    for (auto _ : state) {
        OggVorbis_File vf;
        if (ov_fopen(path.c_str(), &vf) != 0) {
            state.SkipWithError("ov_fopen failed");
            return;
        }
        bytes = 0;
        int section = 0;
        long got = 0;
        while ((got = ov_read(&vf, buffer.data(), int(buffer.size()), 0, 2, 1, &section)) > 0) {
            bytes += size_t(got);
        }
        ov_clear(&vf);
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["MB"] = double(bytes) / 1e6;
}

// One second of output (44100 frames) from 8 looping rings, two of them
// resampled, at different volumes and pans: the time is the share of a core
// (1 ms is 0.1 %).
void mixer_eight_streams(benchmark::State& state) {
    Mixer mixer;
    mixer.set_output({44100, 2, 16});
    std::vector<uint8_t> ring(705600);
    for (size_t i = 0; i < ring.size(); ++i) {
        ring[i] = uint8_t(i * 31 + (i >> 9));
    }
    for (int k = 0; k < 8; ++k) {
        MixBuffer* b =
            mixer.create_buffer(k < 6 ? pcm16_format(2, 44100) : pcm16_format(1, 22050), ring);
        mixer.set_attenuation(b, -300 * k);
        mixer.set_pan(b, 1000 * (k - 4));
        mixer.play(b);
    }
    std::vector<uint8_t> out(44100 * 4);
    for (auto _ : state) {
        // In pieces as a device asks: 1024 frames at a time.
        for (size_t at = 0; at < out.size(); at += 4096) {
            mixer.mix(out.data() + at, std::min<size_t>(4096, out.size() - at));
        }
        benchmark::DoNotOptimize(out.data());
    }
}

double thread_cpu_seconds(std::thread& t) {
    clockid_t id;
    if (pthread_getcpuclockid(t.native_handle(), &id) != 0) {
        return 0;
    }
    timespec ts{};
    clock_gettime(id, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// A minute of clock time with two Ogg Streams; the counter is the streaming
// thread's own CPU time per second of audio, as a share of one core.
void streaming_thread_two_streams(benchmark::State& state) {
    for (auto _ : state) {
        Game game;
        AudioEngine engine(game.platform, game.storage);
        audio_init(engine);
        stop_all_streams(engine);
        stream_start(engine, "minute.ogg", "", 1000, true);
        stream_start(engine, "minute.ogg", "", 700, true);
        double before = thread_cpu_seconds(engine.thread);
        for (int ms = 0; ms < 60000; ms += 10) {
            game.platform.sleep_ms(10);
        }
        double used = thread_cpu_seconds(engine.thread) - before;
        state.counters["core_%"] = 100.0 * used / 60.0;
        stop_all_streams(engine);
    }
}

} // namespace
} // namespace tovrel::bench

using namespace tovrel::bench;

BENCHMARK(ogg_ours)->Name("BM_ogg_60s/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(ogg_vorbisfile)->Name("BM_ogg_60s/vorbisfile")->Unit(benchmark::kMillisecond);
BENCHMARK(mixer_eight_streams)->Name("BM_mixer_8_streams_1s")->Unit(benchmark::kMicrosecond);
BENCHMARK(streaming_thread_two_streams)
    ->Name("BM_streaming_thread_2_streams_60s")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

TOVREL_BENCHMARK_MAIN_WITH_RATIOS();
