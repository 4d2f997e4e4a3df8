/*
 * Checks how a full-screen mode is chosen: a size is sorted into a shape class (0, 1 or 2), a list
 * is searched for a mode of the wanted shape, the client picture is enlarged to fit, and the wide
 * setting is settled from screen, stored choice and mode list. Modes and screens are written out
 * in the tests, so no real display is asked.
 */
#include "graphics/display_modes.h"

#include <gtest/gtest.h>
#include <vector>

namespace tovrel {
namespace {

TEST(DisplayModes, ScreenShapeClasses) {
    struct Case {
        int32_t w, h, cls;
    };
    // The last two cases fix the edge of class 2: 1750 / 1000 = 1.75 belongs to it, 1749 / 1000
    // does not.
    for (Case c : {Case{1280, 800, 1}, Case{1920, 1080, 2}, Case{1024, 768, 0}, Case{1280, 1024, 0},
                   Case{1080, 800, 0}, Case{1750, 1000, 2}, Case{1749, 1000, 1}}) {
        EXPECT_EQ(aspect_class(c.w, c.h), c.cls) << c.w << "x" << c.h;
    }
}

TEST(DisplayModes, TheSearchTakesTheSmallestModeOfThePreferredShape) {
    const std::vector<DisplayMode> wide = {{1280, 720}, {1366, 768}, {1920, 1080}};
    DisplayMode m = search_full_screen_mode(wide, 2, 800, 600);
    EXPECT_EQ(m.width, 1280);
    EXPECT_EQ(m.height, 720);
    // Wide mode 1 tries 16:10 first and finds none, then 16:9.
    EXPECT_EQ(search_full_screen_mode(wide, 1, 800, 600).width, 1280);
    // With 16:10 present, mode 1 prefers it; mode 2 keeps 16:9.
    std::vector<DisplayMode> both = wide;
    both.push_back({1440, 900});
    both.push_back({1280, 800});
    EXPECT_EQ(search_full_screen_mode(both, 1, 800, 600), (DisplayMode{1280, 800}));
    EXPECT_EQ(search_full_screen_mode(both, 2, 800, 600), (DisplayMode{1280, 720}));
    // Wide mode 0, too small modes and shallow depths give the client size.
    EXPECT_EQ(search_full_screen_mode(wide, 0, 800, 600).width, 800);
    EXPECT_EQ(search_full_screen_mode(wide, 2, 2000, 600).width, 2000);
    const std::vector<DisplayMode> shallow = {{1280, 720, 8}};
    EXPECT_EQ(search_full_screen_mode(shallow, 2, 800, 600).height, 600);
}

TEST(DisplayModes, FitEnlargesInFiftieths) {
    FullScreenFit f = full_screen_fit(1280, 720, 800, 600);
    // Height limits the fit: 720 / 600 = 1.2 is 60 fiftieths, while the width would allow 1.6. The
    // picture becomes 960 x 720, and the offsets are half its growth: (960 - 800) / 2 = 80 and
    // (720 - 600) / 2 = 60.
    EXPECT_EQ(f.steps, 60);
    EXPECT_EQ(f.zoom, 1200);
    EXPECT_EQ(f.offset_x, 80);
    EXPECT_EQ(f.offset_y, 60);
    EXPECT_EQ(full_screen_fit(640, 480, 640, 480).steps, 50);
}

TEST(DisplayModes, WideDecision) {
    const std::vector<DisplayMode> modes = {{640, 480}, {1280, 720}, {1920, 1080}};
    WideInput in;
    in.screen = {1920, 1080};
    in.client_width = 800;
    in.client_height = 600;
    EXPECT_EQ(wide_decision(in, modes), 0); // no 16:9 mode 600 high
    in.client_height = 720;
    EXPECT_EQ(wide_decision(in, modes), 1);
    in.stored_wide = 2;
    EXPECT_EQ(wide_decision(in, modes), 2);
    in.screen = {1024, 768};
    EXPECT_EQ(wide_decision(in, modes), 0); // a 4:3 screen is never wide
    in.screen = {1280, 800};
    in.default_is_wide = true;
    in.stored_wide = -1;
    EXPECT_EQ(wide_decision(in, modes), 1); // the screen's own class
}

} // namespace
} // namespace tovrel
