// A frame composes runs of marked cells at once; the picture and the window
// rectangles must be those of composing every marked cell by itself.
#include "scene_fixture.h"

#include <cstring>
#include <random>

namespace tovrel::test {
namespace {

// Helpers that fill pages with seeded noise and put them on screen as sprites. With noise, a cell
// composed from the wrong place or blended twice is very unlikely to match by chance, and fixed
// seeds keep each run the same.
class ComposeRuns : public SceneTest {
  protected:
    // The handle must name an existing page, as the lookup result is used unchecked.
    void randomise(int32_t handle, uint32_t seed) {
        Page& p = *find_page(g.pages, handle);
        std::mt19937 rng(seed);
        for (int32_t y = 0; y < p.height; ++y) {
            uint8_t* row = p.row(y);
            for (size_t i = 0; i < size_t(p.width) * p.bytes_per_pixel(); ++i) {
                row[i] = static_cast<uint8_t>(rng());
            }
        }
    }

    int32_t random_page(int32_t w, int32_t h, uint32_t seed, bool is8bit = false) {
        int32_t p = page(w, h, is8bit);
        randomise(p, seed);
        return p;
    }

    void show(int32_t source, int32_t x, int32_t y, int32_t transparency = 0) {
        int32_t s = call("sprite_create", {source});
        call("sprite_move", {s, x, y});
        if (transparency) {
            call("sprite_alfa_set", {s, transparency});
        }
    }

    // Packs the rows without any gap, three bytes to a pixel, so byte i belongs to pixel i / 3
    // when a difference is located.
    std::vector<uint8_t> front_bytes() {
        const Page& p = *find_page(g.pages, front);
        std::vector<uint8_t> out;
        for (int32_t y = 0; y < p.height; ++y) {
            out.insert(out.end(), p.row(y), p.row(y) + size_t(p.width) * 3);
        }
        return out;
    }
};

TEST_F(ComposeRuns, RunsOfCellsGiveThePictureOfSingleCells) {
    show(random_page(640, 480, 1), 0, 0);
    int32_t with_alpha = random_page(150, 130, 2);
    find_page(g.pages, with_alpha)->alpha = random_page(150, 130, 3, true);
    show(with_alpha, 80, 60);
    show(random_page(120, 120, 4), 250, 170, 100);
    int32_t additive = random_page(90, 200, 5);
    find_page(g.pages, additive)->drawmode = 1;
    show(additive, 560, 330, 40);
    show(random_page(70, 70, 6), 130, 390);
    frame(10);

    // Cells as (column, row) on the 7 x 5 grid whose last column and row are
    // cut: runs of several lengths, gaps, a whole row, the cut corner.
    const std::vector<std::pair<int, int>> marks = {{0, 0}, {1, 0}, {2, 0}, {4, 0}, {6, 0}, {0, 1},
                                                    {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1},
                                                    {1, 2}, {5, 3}, {6, 3}, {1, 4}, {2, 4}, {6, 4}};
    const int32_t junk = random_page(640, 480, 7);
    auto scribble = [&] { call("grp_copy", {junk, 0, 0, 640, 480, front, 0, 0}); };

    // Both passes start from the same junk, drawn under the lock. The scribble must not mark cells
    // itself, or the list of presented rectangles would hold more than the marks.
    call("draw_lock", {});
    scribble();
    call("draw_unlock", {});
    for (auto [c, r] : marks) {
        // The 30 x 30 rectangle stays inside its cell, even in the cut corner: cell (6, 4) gets
        // 610 to 640 across and 420 to 450 down.
        call("invalidate_rect", {front, 100 * c + 10, 100 * r + 20, 30, 30});
    }
    // Drops rectangles from earlier frames so that only those of the next frame are compared.
    g.scene.view.window_dirty.clear();
    frame(20);
    std::vector<uint8_t> composed = front_bytes();
    std::vector<Rect> presented = g.scene.view.window_dirty;

    call("draw_lock", {});
    scribble();
    call("draw_unlock", {});
    std::vector<Rect> cells;
    for (auto [c, r] : marks) {
        // The last column is 40 wide and the last row 80 high: cell (6, 4) becomes {600, 400, 40,
        // 80}.
        Rect cell{100 * c, 100 * r, std::min(100, 640 - 100 * c), std::min(100, 480 - 100 * r)};
        compose_cell(g, front, cell);
        cells.push_back(cell);
    }
    // Vector equality checks order too, so marks must stay listed row by row, left to right. A run
    // of three cells must still present three rectangles, not one wide one.
    EXPECT_EQ(presented, cells);
    std::vector<uint8_t> single = front_bytes();
    ASSERT_EQ(composed.size(), single.size());
    // The full size stands for no difference, which is what the check below expects.
    size_t first = composed.size();
    for (size_t i = 0; i < composed.size(); ++i) {
        if (composed[i] != single[i]) {
            first = std::min(first, i);
        }
    }
    EXPECT_EQ(first, composed.size())
        << "first difference at pixel " << first / 3 % 640 << ", " << first / 3 / 640;
    // Cells left unmarked keep what was there.
    EXPECT_EQ(pixel(front, 350, 20), std::vector<int>(pixel(junk, 350, 20)));
}

} // namespace
} // namespace tovrel::test
