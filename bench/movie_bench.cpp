// Decoding a 640 x 480, 25 frames a second movie with sound (made by ffmpeg
// when the benchmark starts) on one core: every picture converted to 24-bit
// blue-green-red at its own size and the sound resampled. "realtime" is how
// many times faster than the movie's own length it decodes (goal: 4 or more).
#include "graphics/movie_decoder.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {
using namespace tovrel;

constexpr int64_t kMovieMs = 4000;

std::filesystem::path make_movie() {
    char folder[] = "/tmp/tovrel-bench-movie-XXXXXX";
    if (!mkdtemp(folder)) {
        return {};
    }
    std::filesystem::path movie = std::filesystem::path(folder) / "bench.avi";
    std::string command = std::string(TOVREL_FFMPEG) +
                          " -v error -f lavfi -i testsrc2=s=640x480:r=25:d=4 -f lavfi -i "
                          "sine=frequency=440:duration=4:sample_rate=48000 -c:v mpeg4 -q:v 3 "
                          "-c:a pcm_s16le " +
                          movie.string();
    if (std::system(command.c_str()) != 0) {
        return {};
    }
    return movie;
}

void decode_movie(benchmark::State& state) {
    std::filesystem::path movie = make_movie();
    if (movie.empty()) {
        state.SkipWithError("ffmpeg could not make the movie");
        return;
    }
    for (auto _ : state) {
        std::string error;
        std::unique_ptr<MovieDecoder> d = MovieDecoder::open(movie, error);
        if (!d) {
            state.SkipWithError(error.c_str());
            break;
        }
        d->set_output_size(640, 480);
        for (int64_t ms = 0; ms <= kMovieMs; ms += 40) {
            d->advance_to(ms);
            std::vector<int16_t> pcm(4096 * 2);
            while (d->sound()->pull(pcm.data(), 4096) != 0) {
            }
        }
        benchmark::DoNotOptimize(d->picture());
    }
    std::filesystem::remove_all(movie.parent_path());
    state.counters["realtime"] = benchmark::Counter(
        double(kMovieMs) / 1000.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(decode_movie)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
