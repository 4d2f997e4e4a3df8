/*
 * Follows a change from a page to the window. Script calls mark cells in a page's RedrawGrid,
 * frame() recomposes the marked cells and lists their window rectangles in view.window_dirty, and
 * show_frame() brings them to a window and leaves that list empty. Tests that compare the list
 * clear it before the frame they measure. Later tests check how zoom, offset and size map page
 * coordinates to window coordinates.
 */
#include "graphics/frame_output.h"
#include "graphics/view.h"
#include "platform/headless/headless_platform.h"
#include "scene_fixture.h"

namespace tovrel::test {
namespace {

using Redraw = SceneTest;

// Pairs are (column, row) but come out row by row, so expected lists are ordered by row first.
std::vector<std::pair<int, int>> marked(const RedrawGrid& grid) {
    std::vector<std::pair<int, int>> out;
    for (int r = 0; r < grid.rows; ++r) {
        for (int c = 0; c < grid.columns; ++c) {
            if (grid.cells[size_t(r * grid.columns + c)]) {
                out.emplace_back(c, r);
            }
        }
    }
    return out;
}

TEST_F(Redraw, InvalidateRectMarksTheCellsItTouches) {
    RedrawGrid* grid = find_grid(g, front);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->columns, 7);
    EXPECT_EQ(grid->rows, 5);
    // Cells are 100 pixels square: x 150 to 249 touches columns 1 and 2, y 50 to 149 touches rows
    // 0 and 1, which gives four marks.
    call("invalidate_rect", {front, 150, 50, 100, 100});
    EXPECT_TRUE(grid->changed);
    EXPECT_EQ(marked(*grid), (std::vector<std::pair<int, int>>{{1, 0}, {2, 0}, {1, 1}, {2, 1}}));
    g.scene.view.window_dirty.clear();
    frame(10);
    EXPECT_TRUE(marked(*grid).empty());
    // The last column is 40 pixels wide and the last row 80 high.
    call("invalidate_rect", {front});
    g.scene.view.window_dirty.clear();
    frame(20);
    // Naming just the page marks all 7 * 5 = 35 cells.
    EXPECT_EQ(g.scene.view.window_dirty.size(), 35u);
    EXPECT_EQ(g.scene.view.window_dirty.back(), (Rect{600, 400, 40, 80}));
    call("invalidate_rect", {4});
    EXPECT_EQ(reports, std::vector<std::string>{"invalidate_rect : ページが存在しません"});
}

TEST_F(Redraw, TheLockDropsChangesUntilUnlocked) {
    call("draw_lock", {});
    // The hook may still be unset here, so the null test must come before the call.
    EXPECT_TRUE(vm.sched.hooks.display_suspended == nullptr ||
                !vm.sched.hooks.display_suspended(vm));
    install_frame_hooks(vm);
    EXPECT_TRUE(vm.sched.hooks.display_suspended(vm));
    call("invalidate_rect", {front, 0, 0, 10, 10});
    EXPECT_FALSE(find_grid(g, front)->changed);
    call("draw_unlock", {});
    EXPECT_FALSE(vm.sched.hooks.display_suspended(vm));
    call("invalidate_rect", {front, 0, 0, 10, 10});
    EXPECT_TRUE(find_grid(g, front)->changed);
}

// A stray unlock must not count below zero: from -1, two locks and an unlock would end at 0, and
// the display would no longer be suspended where the test expects it.
TEST_F(Redraw, LocksNestAndAnUnlockWithoutALockIsIgnored) {
    install_frame_hooks(vm);
    call("draw_unlock", {});
    EXPECT_FALSE(vm.sched.hooks.display_suspended(vm));
    call("draw_lock", {});
    call("draw_lock", {});
    call("draw_unlock", {});
    EXPECT_TRUE(vm.sched.hooks.display_suspended(vm));
    call("draw_unlock", {});
    EXPECT_FALSE(vm.sched.hooks.display_suspended(vm));
    call("invalidate_rect", {front, 0, 0, 10, 10});
    EXPECT_TRUE(find_grid(g, front)->changed);
}

TEST_F(Redraw, ChangingAShownPageRecomposesTheFrontCells) {
    int32_t src = filled_page(200, 200, {0, 0, 255});
    int32_t s = call("sprite_create", {src});
    call("sprite_move", {s, 100, 100});
    frame(10);
    EXPECT_EQ(pixel(front, 260, 260), (std::vector<int>{0, 0, 255}));
    // With the sprite at (100, 100) this box lands on front pixels 250 to 259, inside cell (2, 2).
    // The front keeps the old blue until the next frame, which then lists that one cell.
    call("grp_boxfill", {src, 150, 150, 10, 10, 0xFF0000});
    EXPECT_EQ(pixel(front, 255, 255), (std::vector<int>{0, 0, 255}));
    g.scene.view.window_dirty.clear();
    frame(20);
    EXPECT_EQ(pixel(front, 255, 255), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(g.scene.view.window_dirty, (std::vector<Rect>{{200, 200, 100, 100}}));
}

TEST_F(Redraw, SpritesOnAnotherPageReachTheFrontThroughIt) {
    int32_t layer = filled_page(300, 300, {0, 0, 0});
    int32_t dot = filled_page(10, 10, {0, 255, 0});
    int32_t shown = call("sprite_create", {layer});
    call("sprite_move", {shown, 0, 0});
    int32_t inner = call("sprite_create", {dot, 0, 0, 10, 10, layer});
    frame(10);
    // The dot sits on layer, not on the front, so this one frame must update layer before the
    // front copies from it.
    call("sprite_move", {inner, 150, 150});
    frame(20);
    EXPECT_EQ(pixel(layer, 155, 155), (std::vector<int>{0, 255, 0}));
    EXPECT_EQ(pixel(front, 155, 155), (std::vector<int>{0, 255, 0}));
}

TEST_F(Redraw, PagesShowingEachOtherDoNotRecurseForever) {
    int32_t a = page(100, 100), b = page(100, 100);
    call("sprite_create", {a, 0, 0, 10, 10, b});
    call("sprite_create", {b, 0, 0, 10, 10, a});
    // Each page shows the other, so passing the mark on must stop once it comes round, yet still
    // reach b.
    call("invalidate_rect", {a});
    EXPECT_TRUE(find_grid(g, b)->changed);
}

TEST_F(Redraw, ZoomOtherThanOneMakesAScaledPage) {
    set_view(g, 0, 0, 640, 480, 1000, 1000);
    EXPECT_EQ(g.scene.view.scaled_page, 0);
    call("screen_set_zoom", {1.5});
    Page* scaled = find_page(g.pages, g.scene.view.scaled_page);
    ASSERT_NE(scaled, nullptr);
    // Zoom is held in thousandths. 640 * 1.5 = 960, and the picture is shifted left by half the
    // surplus of 320, so page x 320 lands at 480 - 160 = 320.
    EXPECT_EQ(g.scene.view.zoom_x, 1500);
    EXPECT_EQ(scaled->width, 960 - g.scene.view.zoomed_x);
    EXPECT_EQ(g.scene.view.displayed_width, 960);
    EXPECT_EQ(g.scene.view.displayed_height, 720);
    // The page centre stays in the window centre.
    EXPECT_NEAR(page_to_window_x(g.scene.view, 320), 320, 1);
    EXPECT_NEAR(window_to_page_x(g.scene.view, 320), 320, 1);
    call("screen_set_zoom", {1.0});
    EXPECT_EQ(g.scene.view.scaled_page, 0);
}

TEST_F(Redraw, OffsetsBorderThePictureAndMoveCoordinates) {
    call("screen_set_offset", {-20, -10});
    EXPECT_TRUE(g.scene.view.bordered);
    EXPECT_EQ(page_to_window_x(g.scene.view, 0), 20);
    EXPECT_EQ(window_to_page_y(g.scene.view, 10), 0);
    EXPECT_FALSE(window_point_in_picture(g.scene.view, 5, 5));
    EXPECT_TRUE(window_point_in_picture(g.scene.view, 25, 15));
    call("screen_set_view", {320, 240, 100, 50});
    EXPECT_EQ(visible_page_rect(g.scene.view), (Rect{100, 50, 320, 240}));
    g.scene.view.window_dirty.clear();
    // This marks the page cell at (100, 100). Less the view origin (100, 50), plus the border (20,
    // 10), that is window (20, 60).
    call("invalidate_rect", {front, 100, 100, 10, 10});
    frame(10);
    EXPECT_EQ(g.scene.view.window_dirty, (std::vector<Rect>{{20, 60, 100, 100}}));
}

TEST_F(Redraw, TheHeadlessWindowShowsTheComposedFrontPage) {
    HeadlessPlatform window(nullptr);
    ASSERT_TRUE(window.create_window("t", 640, 480));
    int32_t s = call("sprite_create", {filled_page(50, 50, {0, 200, 0})});
    call("sprite_move", {s, 10, 20});
    frame(10);
    show_frame(g, window);
    // Reads the middle byte of a three-byte pixel, which is green whichever end red is stored at.
    auto at = [&](int32_t x, int32_t y) {
        return int(window.window_image()[size_t(y) * 640 * 3 + size_t(x) * 3 + 1]);
    };
    EXPECT_EQ(at(30, 30), 200);
    EXPECT_EQ(at(5, 5), 0);
    EXPECT_TRUE(g.scene.view.window_dirty.empty());
    call("screen_set_zoom", {2.0});
    frame(20);
    show_frame(g, window);
    // Doubled around the centre: page (10, 20) is now at window (-300, -200).
    EXPECT_EQ(at(0, 0), 0);
    // Now at window ((300 - 320) * 2 + 320, (220 - 240) * 2 + 240) = (280, 200) and 100 pixels
    // wide, so x 330 is inside and 270 outside.
    call("sprite_move", {s, 300, 220});
    frame(30);
    show_frame(g, window);
    EXPECT_EQ(at(330, 250), 200);
    EXPECT_EQ(at(270, 250), 0);
}

TEST_F(Redraw, SizeCentresTheViewAndOffsetsAddTheCentringWhenAsked) {
    std::vector<std::pair<int32_t, int32_t>> sizes;
    g.scene.view.resize_window = [&](int32_t w, int32_t h) { sizes.emplace_back(w, h); };
    call("screen_set_size", {800, 600});
    // Centring gives (640 - 800) / 2 = -80 and (480 - 600) / 2 = -60.
    EXPECT_EQ(g.scene.view.script_offset_x, -80);
    EXPECT_EQ(g.scene.view.script_offset_y, -60);
    EXPECT_EQ(sizes, (std::vector<std::pair<int32_t, int32_t>>{{800, 600}}));
    call("screen_set_offset", {5, 0});
    EXPECT_EQ(g.scene.view.script_offset_x, 5);
    // With this flag the centring is added to the script's value: -80 + 5 = -75.
    g.scene.view.ignore_screen_mode = true;
    call("screen_set_offset", {5, 0});
    EXPECT_EQ(g.scene.view.script_offset_x, -75);
    EXPECT_EQ(page_to_window_x(g.scene.view, 0), 75);
}

TEST_F(Redraw, ClearingTheFrontPageShowsNothing) {
    call("screen_set_zoom", {2.0});
    ASSERT_NE(g.scene.view.scaled_page, 0);
    // Drops the scaled page along with the front one; frame() and show_frame() must then cope with
    // front page 0.
    clear_front_page(g);
    EXPECT_EQ(g.front_page, 0);
    EXPECT_EQ(g.scene.view.scaled_page, 0);
    frame(10);
    EXPECT_EQ(find_grid(g, front), nullptr);
    HeadlessPlatform window(nullptr);
    ASSERT_TRUE(window.create_window("t", 4, 4));
    show_frame(g, window);
    EXPECT_EQ(window.window_image()[0], 255);
}

} // namespace
} // namespace tovrel::test
