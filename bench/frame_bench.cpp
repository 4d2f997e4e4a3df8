// present_frame of an 800 x 600 front page with 0, 10 and 50 sprites of every
// drawing kind (opaque, uniform transparency, per-pixel alpha, additive,
// rotated) over an opaque background: once with the whole page changed each
// frame, once with one moving sprite. Items per second are composed frames
// per second. The peer of the full recomposition is memcpy of the page; the
// whole page with 10 sprites is also composed cell by cell (each 100 x 100
// cell by itself, a pass over the sprites each) beside the frame's runs.
#include "graphics/front_page.h"
#include "graphics/redraw.h"
#include "graphics/sprites.h"
#include "peer_ratio.h"
#include "platform/headless/headless_platform.h"
#include "platform/message_boxes.h"

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {
using namespace tovrel;

constexpr int32_t kWidth = 800, kHeight = 600;

void randomise(Page& p, uint32_t seed) {
    std::mt19937 rng(seed);
    for (size_t i = 0; i < size_t(p.stride) * p.height; i += 4) {
        uint32_t v = rng();
        std::memcpy(p.pixels.get() + i, &v, 4);
    }
}

struct Scene800 {
    HeadlessPlatform platform{nullptr};
    MessageBoxes boxes{platform};
    Graphics g{boxes};
    int32_t now = 0;
    Sprite* mover = nullptr;

    int32_t random_page(int32_t w, int32_t h, bool is8bit, uint32_t seed) {
        int32_t p = create_page(g.pages, boxes, w, h, is8bit, false, false);
        randomise(*find_page(g.pages, p), seed);
        return p;
    }

    explicit Scene800(int sprites) {
        install_scene_hooks(g);
        create_shell_front_page(g, kWidth, kHeight);
        Sprite* bg = create_sprite(g, random_page(kWidth, kHeight, false, 1),
                                   {0, 0, kWidth, kHeight}, g.front_page, 0);
        bg->x = bg->y = 0;
        int32_t plain = random_page(100, 100, false, 2);
        int32_t with_alpha = random_page(100, 100, false, 3);
        find_page(g.pages, with_alpha)->alpha = random_page(100, 100, true, 4);
        int32_t additive = random_page(100, 100, false, 5);
        find_page(g.pages, additive)->drawmode = 1;
        std::mt19937 rng(7);
        for (int i = 0; i < sprites; ++i) {
            int kind = i % 5;
            int32_t source = kind == 2 ? with_alpha : kind == 3 ? additive : plain;
            Sprite* s = create_sprite(g, source, {0, 0, 100, 100}, g.front_page, 0);
            s->x = int32_t(rng() % (kWidth - 100));
            s->y = int32_t(rng() % (kHeight - 100));
            s->transparency = kind == 1 || kind == 3 ? 96 : 0;
            if (kind == 4) {
                s->transformed = true;
                s->angle = 30.0f;
                s->x += 50;
                s->y += 50;
            }
        }
        mover = create_sprite(g, plain, {0, 0, 100, 100}, g.front_page, 0);
        mover->x = mover->y = 250;
        present_frame(g, now);
    }

    void frame(bool everything) {
        now += 16;
        if (everything) {
            invalidate_page(g, g.front_page, {0, 0, kWidth, kHeight});
        } else {
            mover->move_state = 1;
            mover->move_start = now;
            mover->move_duration = 0;
            mover->move_from_x = mover->x;
            mover->move_from_y = mover->y;
            mover->move_dx = (now / 16) % 200 < 100 ? 1 : -1;
            mover->move_dy = 0;
        }
        present_frame(g, now);
        g.scene.view.window_dirty.clear();
    }
};

void run(benchmark::State& state, int sprites, bool everything) {
    Scene800 scene(sprites);
    for (auto _ : state) {
        scene.frame(everything);
        benchmark::DoNotOptimize(find_page(scene.g.pages, scene.g.front_page)->pixels.get());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_FrameAllChanged(benchmark::State& state) {
    run(state, int(state.range(0)), true);
}
void BM_FrameOneMoving(benchmark::State& state) {
    run(state, int(state.range(0)), false);
}
BENCHMARK(BM_FrameAllChanged)->Arg(0)->Arg(10)->Arg(50);
BENCHMARK(BM_FrameOneMoving)->Arg(0)->Arg(10)->Arg(50);

// The floor of a full recomposition: the page's bytes copied once.
void BM_FullPage_ours(benchmark::State& state) {
    Scene800 scene(0);
    for (auto _ : state) {
        scene.frame(true);
    }
    state.SetItemsProcessed(state.iterations());
}
void BM_FullPage_memcpy(benchmark::State& state) {
    std::vector<uint8_t> a(size_t(kWidth) * kHeight * 3, 1), b(a.size());
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::DoNotOptimize(b.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FullPage_ours)->Name("BM_FullPage/ours");
BENCHMARK(BM_FullPage_memcpy)->Name("BM_FullPage/memcpy");

// The whole page with 10 sprites: the frame (runs of cells a band at a time),
// every cell composed by itself, and the page copied once.
void BM_WholePage10_ours(benchmark::State& state) {
    run(state, 10, true);
}
void BM_WholePage10_cells(benchmark::State& state) {
    Scene800 scene(10);
    for (auto _ : state) {
        for (int32_t y = 0; y < kHeight; y += kCellSize) {
            for (int32_t x = 0; x < kWidth; x += kCellSize) {
                compose_cell(scene.g, scene.g.front_page, {x, y, kCellSize, kCellSize});
            }
        }
        benchmark::DoNotOptimize(find_page(scene.g.pages, scene.g.front_page)->pixels.get());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WholePage10_ours)->Name("BM_WholePage10/ours");
BENCHMARK(BM_WholePage10_cells)->Name("BM_WholePage10/cells");
BENCHMARK(BM_FullPage_memcpy)->Name("BM_WholePage10/memcpy");

} // namespace

TOVREL_BENCHMARK_MAIN_WITH_RATIOS()
