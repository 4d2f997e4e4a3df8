// The window's presentation on the processor: a whole changed 800 x 600
// picture drawn into a 2560 x 1600 window in each scale mode (fit and stretch
// with sharp bilinear, whole multiples), and at 1:1 the 24- to 32-bit copy the
// texture takes. Items per second are frames per second; the goal is under
// 2 ms a frame.
#include "platform/window_scale.h"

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
BENCHMARK(present_scaled)
    ->Arg(int(ScaleMode::Fit))
    ->Arg(int(ScaleMode::Integer))
    ->Arg(int(ScaleMode::Stretch))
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

BENCHMARK_MAIN();
