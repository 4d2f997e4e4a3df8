// The window's presentation on the processor: a whole changed 800 x 600
// picture drawn into a 2560 x 1600 window in each scale mode (fit and stretch
// with sharp bilinear, whole multiples), and at 1:1 the 24- to 32-bit copy the
// texture takes. Items per second are frames per second; the goal is under
// 2 ms a frame. The peer of the smooth modes is libswscale's bilinear scaler
// to the same size and 32-bit format, on one thread as it runs by default.
#include "peer_ratio.h"
#include "platform/window_scale.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <benchmark/benchmark.h>
#include <cstdint>
#include <random>
#include <vector>

namespace {
using namespace tovrel;

constexpr int32_t kWidth = 800, kHeight = 600;
constexpr int32_t kWindowWidth = 2560, kWindowHeight = 1600;

std::vector<uint8_t> random_picture() {
    std::vector<uint8_t> p(size_t(kWidth) * 3 * kHeight);
    std::mt19937 rng(7);
    for (uint8_t& b : p) {
        b = uint8_t(rng());
    }
    return p;
}

void present_scaled(benchmark::State& state) {
    auto mode = static_cast<ScaleMode>(state.range(0));
    std::vector<uint8_t> picture = random_picture();
    std::vector<uint32_t> window(size_t(kWindowWidth) * kWindowHeight);
    PictureLayout layout = layout_picture(mode, kWidth, kHeight, kWindowWidth, kWindowHeight);
    WindowScaler scaler;
    scaler.prepare(layout);
    for (auto _ : state) {
        uint32_t* corner = window.data() + size_t(layout.target.y) * kWindowWidth + layout.target.x;
        scaler.scale(picture.data(), kWidth * 3, corner, kWindowWidth, layout.target);
        benchmark::DoNotOptimize(window.data());
    }
    state.SetLabel(scale_mode_name(mode));
    state.SetItemsProcessed(state.iterations());
}

void present_swscale(benchmark::State& state) {
    auto mode = static_cast<ScaleMode>(state.range(0));
    std::vector<uint8_t> picture = random_picture();
    PictureLayout layout = layout_picture(mode, kWidth, kHeight, kWindowWidth, kWindowHeight);
    std::vector<uint32_t> window(size_t(kWindowWidth) * kWindowHeight);
    SwsContext* sws =
        sws_getContext(kWidth, kHeight, AV_PIX_FMT_BGR24, layout.target.width, layout.target.height,
                       AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    const uint8_t* in[1] = {picture.data()};
    int in_stride[1] = {kWidth * 3};
    uint8_t* out[1] = {reinterpret_cast<uint8_t*>(
        window.data() + size_t(layout.target.y) * kWindowWidth + layout.target.x)};
    int out_stride[1] = {kWindowWidth * 4};
    for (auto _ : state) {
        sws_scale(sws, in, in_stride, 0, kHeight, out, out_stride);
        benchmark::DoNotOptimize(window.data());
    }
    sws_freeContext(sws);
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(present_scaled)
    ->Name("BM_present_fit/ours")
    ->Arg(int(ScaleMode::Fit))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(present_swscale)
    ->Name("BM_present_fit/swscale")
    ->Arg(int(ScaleMode::Fit))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(present_scaled)
    ->Name("BM_present_stretch/ours")
    ->Arg(int(ScaleMode::Stretch))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(present_swscale)
    ->Name("BM_present_stretch/swscale")
    ->Arg(int(ScaleMode::Stretch))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(present_scaled)
    ->Name("BM_present_integer")
    ->Arg(int(ScaleMode::Integer))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The 1:1 window: every row widened to the texture's 32 bits.
void present_widened(benchmark::State& state) {
    std::vector<uint8_t> picture = random_picture();
    std::vector<uint32_t> window(size_t(kWidth) * kHeight);
    for (auto _ : state) {
        for (int32_t y = 0; y < kHeight; ++y) {
            widen_row(picture.data() + size_t(y) * kWidth * 3, window.data() + size_t(y) * kWidth,
                      kWidth);
        }
        benchmark::DoNotOptimize(window.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(present_widened)->Unit(benchmark::kMillisecond);

} // namespace

TOVREL_BENCHMARK_MAIN_WITH_RATIOS()
