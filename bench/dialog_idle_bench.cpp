// The processor time of one step of an open settings dialog on a private X
// server, 800 x 600: a step in which nothing changed and no input came (ours,
// which draws nothing) against the same dialog drawn again each step, as
// before idle steps were skipped ("redraw", a box toggled each step). The
// time measured is the process's processor time, not the 20 ms each step
// waits. Needs Xvfb.
#include "peer_ratio.h"
#include "platform/sdl/sdl_platform.h"
#include "support/xvfb_server.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {
using namespace tovrel;

constexpr int32_t kWidth = 800, kHeight = 600;

double cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

FormDialogView speed_dialog() {
    FormDialogView view;
    view.name = "SPEEDCONFIG";
    view.caption = "スピード設定";
    FormPage page;
    int32_t id = 1001;
    for (const char* label : {"画面効果", "文字表示", "オートモード"}) {
        FormControl c;
        c.kind = FormControlKind::Slider;
        c.id = id++;
        c.text = label;
        c.value = 1000;
        c.max = 5000;
        c.left = "高速";
        c.right = "低速";
        page.controls.push_back(c);
    }
    FormControl box;
    box.kind = FormControlKind::Check;
    box.id = 1004;
    box.text = "CTRLキーのスキップ動作は既読のみ";
    page.controls.push_back(box);
    view.pages.push_back(page);
    return view;
}

struct Window {
    tovrel::test::XvfbServer server;
    std::unique_ptr<SdlPlatform> platform;
    bool ready = false;
    Window() {
        if (!server.start()) {
            return;
        }
        setenv("DISPLAY", server.display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        std::string error;
        platform = SdlPlatform::create(error);
        ready = platform && platform->create_window("bench", kWidth, kHeight);
        std::vector<uint8_t> picture(size_t(kWidth) * kHeight * 3, 0x40);
        WindowRect all{0, 0, kWidth, kHeight};
        FrameView f;
        f.pixels = picture.data();
        f.width = kWidth;
        f.height = kHeight;
        f.stride = kWidth * 3;
        f.changed = &all;
        f.changed_count = 1;
        if (ready) {
            platform->present(f);
        }
    }
};

void dialog_step(benchmark::State& state, bool redraw) {
    static Window window;
    if (!window.ready) {
        state.SkipWithError("no Xvfb");
        return;
    }
    FormDialogView view = speed_dialog();
    PlatformEvent event;
    for (int i = 0; i < 10; ++i) {
        window.platform->form_dialog_step(view);
        while (window.platform->poll_event(event)) {
        }
    }
    for (auto _ : state) {
        if (redraw) {
            view.pages[0].controls[3].value ^= 1;
        }
        double start = cpu_seconds();
        benchmark::DoNotOptimize(window.platform->form_dialog_step(view));
        while (window.platform->poll_event(event)) {
        }
        state.SetIterationTime(cpu_seconds() - start);
    }
}

void BM_dialog_step_ours(benchmark::State& state) {
    dialog_step(state, false);
}

void BM_dialog_step_redraw(benchmark::State& state) {
    dialog_step(state, true);
}

BENCHMARK(BM_dialog_step_ours)
    ->Name("BM_dialog_step/ours")
    ->UseManualTime()
    ->Iterations(100)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_dialog_step_redraw)
    ->Name("BM_dialog_step/redraw")
    ->UseManualTime()
    ->Iterations(100)
    ->Unit(benchmark::kMillisecond);

} // namespace

TOVREL_BENCHMARK_MAIN_WITH_RATIOS()
