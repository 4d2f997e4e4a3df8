/*
 * Checks scale_bilinear and the threading beneath it. The scaler blends neighbouring source pixels
 * in fixed point and, from 100 source rows on and with more than one processor, shares the rows
 * among up to four parts run by the WorkerPool in g.workers. Its return value is the number of
 * parts, 0 meaning the calling thread worked alone. Output must not depend on the split, so
 * threaded results are compared byte for byte with a single-threaded run. The pool is also tested
 * by itself.
 */
#include "graphics/scaler.h"
#include "graphics/worker_pool.h"
#include "graphics_fixture.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>

namespace tovrel::test {
namespace {

using Scaler = GraphicsTest;

TEST_F(Scaler, DoublingTwoByTwoWritesOnlyTheInnerPixels) {
    int32_t src = page(2, 2), dst = page(4, 4);
    fill_bytes(dst, [](size_t) { return 7; });
    const int s[2][2] = {{0, 200}, {100, 40}}; // [row][column], every channel alike
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) {
            set_pixel(src, x, y, {s[y][x], s[y][x], s[y][x]});
        }
    }
    // Destination pixel 1 samples at (1 + 0.5) / 2 - 0.5 = 0.25, which is 4096 / 16384. Pixels 0
    // and 3 would sample at -0.25 and 1.25, outside the two source pixels, so they keep the 7.
    scale_bilinear(g, at(src), {0, 0, 2, 2}, at(dst), {0, 0, 4, 4}, 2.0, 2.0);
    // Columns and rows 1 and 2 sample at 4096 and 12288 (in 1/16384 pixel).
    auto horizontal = [&](int row, int c) {
        return (s[row][0] * (16384 - c) + s[row][1] * c) >> 14;
    };
    const int positions[] = {4096, 12288};
    for (int j = 0; j < 2; ++j) {
        for (int i = 0; i < 2; ++i) {
            // For i = j = 0, f is 64, a is 50 and b is 85, so v = (65 * 85 + 192 * 50) >> 8 = 59.
            // The weights add up to 257, yet 255 * 257 >> 8 is still 255, so the result fits a
            // byte.
            int f = (positions[j] >> 6) & 255;
            int a = horizontal(0, positions[i]), b = horizontal(1, positions[i]);
            int v = ((f + 1) * b + (256 - f) * a) >> 8;
            EXPECT_EQ(pixel(dst, 1 + i, 1 + j), (std::vector<int>{v, v, v})) << i << "," << j;
        }
    }
    for (int k = 0; k < 4; ++k) {
        for (auto [x, y] : {std::pair{k, 0}, std::pair{k, 3}, std::pair{0, k}, std::pair{3, k}}) {
            EXPECT_EQ(pixel(dst, x, y), (std::vector<int>{7, 7, 7})) << x << "," << y;
        }
    }
}

TEST_F(Scaler, UnitScaleCopiesAllButTheLastColumnAndRow) {
    for (bool is8bit : {false, true}) {
        int32_t src = page(5, 4, is8bit), dst = page(5, 4, is8bit);
        fill_bytes(src, [](size_t i) { return i * 37 + 11; });
        fill_bytes(dst, [](size_t) { return 3; });
        scale_bilinear(g, at(src), {0, 0, 5, 4}, at(dst), {0, 0, 5, 4}, 1.0, 1.0);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 5; ++x) {
                // The last column and row have no further neighbour to blend with, so they keep
                // the 3 even at scale 1.
                std::vector<int> expected =
                    x == 4 || y == 3 ? std::vector<int>(is8bit ? 1 : 3, 3) : pixel(src, x, y);
                EXPECT_EQ(pixel(dst, x, y), expected) << x << "," << y << " " << is8bit;
            }
        }
    }
}

TEST_F(Scaler, MixedDepthsWriteTheDebuggerLineOncePerWorker) {
    int32_t src = page(4, 4, true), dst = page(8, 8);
    scale_bilinear(g, at(src), {0, 0, 4, 4}, at(dst), {0, 0, 8, 8}, 2.0, 2.0);
    EXPECT_EQ(debug_lines, std::vector<std::string>{"HQGrpModifyCopy NotSupportFormat\n"});
    EXPECT_EQ(bytes_of(dst), std::vector<uint8_t>(bytes_of(dst).size(), 0));
    debug_lines.clear();
    g.processor_count = 4;
    int32_t tall = page(4, 100, true);
    // 100 source rows on 4 processors make four parts, and each writes the line for itself.
    scale_bilinear(g, at(tall), {0, 0, 4, 100}, at(dst), {0, 0, 8, 8}, 2.0, 2.0);
    EXPECT_EQ(debug_lines.size(), 4u);
}

TEST(ScalerSplit, WorkersByProcessorsAndSourceRows) {
    // The count is 0 below 100 rows or on one processor; otherwise these cases give 4 from four
    // processors up and 2 below that, so 3 processors give 2.
    struct Case {
        int processors;
        int32_t rows;
        int workers;
    } cases[] = {{4, 99, 0},  {4, 100, 4}, {16, 100, 4}, {3, 100, 2},
                 {2, 500, 2}, {1, 500, 0}, {2, 99, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(scaler_worker_count(c.processors, c.rows), c.workers)
            << c.processors << " " << c.rows;
    }
}

TEST_F(Scaler, WorkersWriteTheSameRowsAsTheCallingThread) {
    std::mt19937 rng(5);
    int32_t src = page(120, 100);
    fill_bytes(src, [&](size_t) { return rng(); });
    for (double scale : {2.0, 0.75, 1.3}) {
        int32_t alone = page(160, 130), split = page(160, 130);
        g.processor_count = 1;
        EXPECT_EQ(
            scale_bilinear(g, at(src), {0, 0, 120, 100}, at(alone), {5, 3, 150, 125}, scale, scale),
            0);
        g.processor_count = 4;
        EXPECT_EQ(
            scale_bilinear(g, at(src), {0, 0, 120, 100}, at(split), {5, 3, 150, 125}, scale, scale),
            4);
        EXPECT_EQ(bytes_of(alone), bytes_of(split)) << scale;
        // Two untouched pages would compare equal as well, so this makes sure something was drawn.
        EXPECT_NE(bytes_of(alone), std::vector<uint8_t>(bytes_of(alone).size(), 0));
    }
    // One row short of the limit, so it stays on the calling thread although processor_count is
    // still 4.
    int32_t small = page(120, 99), out = page(200, 200);
    EXPECT_EQ(scale_bilinear(g, at(small), {0, 0, 120, 99}, at(out), {0, 0, 200, 200}, 1.5, 1.5),
              0);
    // The same three workers beside the calling thread served every threaded job.
    ASSERT_TRUE(g.workers);
    EXPECT_EQ(g.workers->started(), 3);
}

TEST_F(Scaler, EveryRowSplitWritesTheBytesOfTheCallingThreadAlone) {
    std::mt19937 rng(11);
    struct Case {
        int32_t width, height; // of the source, all of it scaled
        double scale;
    } cases[] = {{64, 100, 2.0}, {64, 101, 2.0}, {33, 103, 1.37}, {50, 127, 0.61}, {41, 199, 3.0},
                 {70, 241, 2.5}, {37, 100, 0.5}, {45, 117, 1.0},  {29, 150, 7.3}};
    for (const Case& c : cases) {
        int32_t src = page(c.width, c.height);
        fill_bytes(src, [&](size_t) { return rng(); });
        // The page is 3 larger each way than the scaled picture, which leaves a margin round the
        // target: 64 * 2.0 gives w = 131, with columns 1 to 128 used.
        int32_t w = int32_t(c.width * c.scale) + 3, h = int32_t(c.height * c.scale) + 3;
        Rect from{0, 0, c.width, c.height}, to{1, 2, w - 3, h - 3};
        int32_t alone = page(w, h);
        g.processor_count = 1;
        scale_bilinear(g, at(src), from, at(alone), to, c.scale, c.scale);
        for (int processors : {2, 4}) {
            g.processor_count = processors;
            // Repeated, as which worker takes which rows varies from run to run.
            for (int run = 0; run < 5; ++run) {
                int32_t split = page(w, h);
                EXPECT_EQ(scale_bilinear(g, at(src), from, at(split), to, c.scale, c.scale),
                          processors);
                ASSERT_EQ(bytes_of(split), bytes_of(alone))
                    << c.width << "x" << c.height << " by " << c.scale << " on " << processors;
                free_page(g.pages, split, true);
            }
        }
        free_page(g.pages, alone, true);
        free_page(g.pages, src, true);
    }
}

TEST(WorkerPool, EveryPartRunsOnceOnItsOwnThreadPerJob) {
    WorkerPool pool;
    std::vector<std::thread::id> seen(4);
    std::vector<int> runs(4, 0);
    for (int job = 0; job < 200; ++job) {
        // Of 200 jobs 67 use two parts and 133 use four, so parts 2 and 3 run 133 times. Part 0
        // runs on the caller, which leaves 3 threads to start.
        int n = job % 3 == 0 ? 2 : 4;
        pool.run(n, [&](int i) {
            ++runs[size_t(i)];
            seen[size_t(i)] = std::this_thread::get_id();
        });
        EXPECT_EQ(seen[0], std::this_thread::get_id()) << "part 0 runs on the caller";
        // Until the first four-part job seen[2] and seen[3] hold the empty thread id, which also
        // differs from the caller's.
        for (int i = 1; i < 4; ++i) {
            EXPECT_NE(seen[size_t(i)], std::this_thread::get_id());
        }
    }
    EXPECT_EQ(runs, (std::vector<int>{200, 200, 133, 133}));
    EXPECT_EQ(pool.started(), 3);
    // unique() drops only adjacent repeats, so the ids are sorted first.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end()) << "one thread per part";
}

TEST(WorkerPool, JobsAfterIdleWorkersSleptAndLongPartsStillRunEveryPart) {
    WorkerPool pool;
    std::vector<std::atomic<int>> runs(4);
    for (int job = 0; job < 3; ++job) {
        // Long enough apart that the workers stop polling and sleep; part 3
        // of the last job outlasts the caller's polling, so the caller sleeps too.
        std::this_thread::sleep_for(WorkerPool::kIdlePoll * 4);
        pool.run(4, [&](int i) {
            if (job == 2 && i == 3) {
                std::this_thread::sleep_for(std::chrono::milliseconds(40));
            }
            ++runs[size_t(i)];
        });
        for (int i = 0; i < 4; ++i) {
            // Read straight after run(), so run() must not return before the 40 ms part has
            // finished.
            EXPECT_EQ(runs[size_t(i)], job + 1) << "part " << i << " of job " << job;
        }
    }
}

TEST_F(Scaler, SamplesNeverLeaveTheSourceRectangle) {
    std::mt19937 rng(9);
    // Inside the source rectangle every byte is 100..150, outside 0 or 255.
    int32_t src = page(30, 20);
    Rect inside{5, 5, 20, 10};
    for (int32_t y = 0; y < 20; ++y) {
        for (int32_t x = 0; x < 30; ++x) {
            bool in = x >= inside.x && x < inside.x + inside.width && y >= inside.y &&
                      y < inside.y + inside.height;
            // Outside pixels alternate between 0 and 255, so that a sample taken from beyond the
            // rectangle pulls the result away from 100..150.
            int v = in ? 100 + int(rng() % 51) : (x + y) % 2 * 255;
            set_pixel(src, x, y, {v, v, v});
        }
    }
    for (double scale : {-1.0, 0.01, 1e-9, 50.0, 3.7, -2.5, 0.5}) {
        int32_t dst = page(40, 40);
        // 120 lies inside the allowed range, so pixels the scaler leaves alone pass too.
        fill_bytes(dst, [](size_t) { return 120; });
        // The target reaches 10 pixels beyond the 40 x 40 page on each side, so clipping is at
        // work as well.
        scale_bilinear(g, at(src), inside, at(dst), {-10, -10, 60, 60}, scale, scale);
        for (uint8_t b : bytes_of(dst)) {
            ASSERT_GE(b, 100) << scale;
            ASSERT_LE(b, 150) << scale;
        }
    }
}

} // namespace
} // namespace tovrel::test
