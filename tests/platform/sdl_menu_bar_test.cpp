// The desktop window's menu bar on a private X server: a click on a title opens
// its menu, the screenshot shows it over the picture, a click on an item comes
// back as its menu command, and later frames keep the bar. Skips where Xvfb is
// not installed.
#include "platform/sdl/sdl_platform.h"
#include "rgb_png.h"
#include "support/temp_dir.h"
#include "support/xvfb_server.h"

#include <SDL2/SDL.h>
#include <cstdlib>
#include <gtest/gtest.h>

namespace tovrel::test {
namespace {

// A click as the desktop gives it: the pointer there, then the button.
void click_at(SdlPlatform& platform, int32_t x, int32_t window_y) {
    // warp_mouse() counts y from the top of the picture, while window_y counts from the top of the
    // window with the bar. A click on the bar itself therefore gives a negative y.
    platform.warp_mouse(x, window_y - platform.menu_bar_height());
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = window_y;
        // The event only enters SDL's queue; the platform sees it at a later poll_event(), so a
        // pump() must follow.
        SDL_PushEvent(&e);
    }
}

// Pumps for a while; the menu commands that came, -1 for a menu opening.
std::vector<int32_t> pump(SdlPlatform& platform, int ms) {
    // Time is counted in sleeps of 5 ms, so 300 means 60 rounds and at least that long in real
    // time. Events other than menu ones are taken and dropped.
    std::vector<int32_t> commands;
    PlatformEvent event;
    for (int t = 0; t < ms; t += 5) {
        while (platform.poll_event(event)) {
            if (event.kind == EventKind::MenuCommand) {
                commands.push_back(event.code);
            } else if (event.kind == EventKind::MenuOpened) {
                commands.push_back(-1);
            }
        }
        platform.sleep_ms(5);
    }
    return commands;
}

TEST(SdlMenuBar, AMenuOpensOverThePictureAndItsItemIsChosen) {
    XvfbServer server;
    if (!server.start()) {
        GTEST_SKIP() << "no Xvfb here";
    }
    setenv("DISPLAY", server.display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    std::string error;
    std::unique_ptr<SdlPlatform> platform = SdlPlatform::create(error);
    ASSERT_NE(platform, nullptr) << error;
    ASSERT_TRUE(platform->create_window("menu", 320, 200));
    MenuBarView bar;
    bar.menus.push_back({"ファイル(F)",
                         {{40009, "セーブ(S)", true, false},
                          {0, "", true, false},
                          {40001, "終了(X)", true, false}}});
    bar.menus.push_back({"画面(D)", {{40003, "ウインドウ(W)", true, true}}});
    platform->set_menu_bar(bar);
    int32_t bar_height = platform->menu_bar_height();
    ASSERT_GT(bar_height, 10);
    int32_t width = 0, height = 0;
    platform->client_size(width, height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 200 + bar_height) << "the picture keeps the client size";

    std::vector<uint8_t> page(320 * 3 * 200, 0x40);
    WindowRect all{0, 0, 320, 200};
    FrameView f;
    f.pixels = page.data();
    f.width = 320;
    f.height = 200;
    f.stride = 320 * 3;
    f.changed = &all;
    f.changed_count = 1;
    platform->present(f);
    pump(*platform, 100);
    EXPECT_FALSE(platform->menu_open());

    click_at(*platform, 20, bar_height / 2);
    EXPECT_EQ(pump(*platform, 300), std::vector<int32_t>{-1}) << "the refresh is asked for";
    EXPECT_TRUE(platform->menu_open());
    TempDir dir;
    std::string shot = (dir.path() / "menu.png").string();
    ASSERT_TRUE(platform->write_screenshot(shot, error)) << error;
    Rgb image;
    ASSERT_TRUE(read_rgb_png(shot, image));
    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 200 + bar_height);
    auto pixel = [&](int32_t x, int32_t y) {
        return image.pixels[(size_t(y) * 320 + size_t(x)) * 3];
    };
    EXPECT_GT(pixel(300, bar_height / 2), 0x80) << "the bar is drawn above the picture";
    EXPECT_EQ(pixel(300, bar_height + 100), 0x40) << "the picture under the bar";
    size_t light = 0;
    for (int32_t y = bar_height + 2; y < bar_height + 40; ++y) {
        for (int32_t x = 4; x < 60; ++x) {
            light += pixel(x, y) > 0x80 ? 1 : 0;
        }
    }
    EXPECT_GT(light, 56u * 38 / 2) << "the open menu covers the picture";

    click_at(*platform, 30, bar_height + 12);
    std::vector<int32_t> chosen = pump(*platform, 300);
    EXPECT_EQ(chosen, std::vector<int32_t>{40009});
    EXPECT_FALSE(platform->menu_open());

    // With the menu closed a frame that changes a corner of the picture is
    // drawn alone: the bar stays, the menu's place shows the picture again.
    std::fill(page.begin(), page.end(), 0x90);
    WindowRect corner{200, 150, 40, 30};
    f.changed = &corner;
    platform->present(f);
    pump(*platform, 100);
    ASSERT_TRUE(platform->write_screenshot(shot, error)) << error;
    ASSERT_TRUE(read_rgb_png(shot, image));
    EXPECT_GT(pixel(300, bar_height / 2), 0x80) << "the bar stays";
    EXPECT_EQ(pixel(20, bar_height + 20), 0x40) << "the closed menu left the picture";
    EXPECT_EQ(pixel(210, bar_height + 160), 0x90) << "the changed corner";
    EXPECT_EQ(pixel(100, bar_height + 160), 0x40) << "only the corner changed";
    platform->destroy_window();
}

} // namespace
} // namespace tovrel::test
