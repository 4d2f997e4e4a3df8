// The SDL backend on a private X server: runs where Xvfb is installed, skips
// elsewhere.
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/window_scale.h"
#include "support/xvfb_server.h"

#include <SDL2/SDL.h>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

// SDL starts libdbus, which keeps an allocation until the process ends; the
// leak checker of sanitised builds is told it is not ours.
extern "C" const char* __lsan_default_suppressions() {
    // The sanitiser runtime finds this hook by its unmangled C name, so it stands outside the
    // namespaces. Each line of the text is one rule, here matched against the library in the
    // allocation's stack.
    return "leak:libdbus-1.so\n";
}

namespace tovrel::test {
namespace {

TEST(SdlKeys, ScancodesAndKeycodesToVirtualKeys) {
    struct Case {
        int32_t scancode; // USB usage numbers, which SDL's scancodes are
        int32_t keycode;
        int32_t vk;
    };
    // Scancode 20 is Q on a US keyboard, so its row passes only when the keycode decides. Rows
    // with keycode 0 must be resolved from the scancode alone. The function keys are checked at
    // the ends of their two runs: 58 to 69 gives 0x70 to 0x7B, 104 to 115 gives 0x7C to 0x87. Left
    // and right modifiers share one code, and an unknown key gives 0.
    const std::vector<Case> cases = {
        {4, 'a', 'A'},  {29, 'z', 'Z'},  {20, 'a', 'A'} /* AZERTY: the layout wins */,
        {30, '1', '1'}, {39, '0', '0'},  {40, '\r', 13},
        {41, 27, 27},   {44, ' ', 32},   {43, '\t', 9},
        {42, 8, 8},     {58, 0, 0x70},   {69, 0, 0x7B},
        {104, 0, 0x7C}, {115, 0, 0x87},  {75, 0, 33},
        {78, 0, 34},    {77, 0, 35},     {74, 0, 36},
        {80, 0, 37},    {82, 0, 38},     {79, 0, 39},
        {81, 0, 40},    {73, 0, 45},     {76, 0, 46},
        {225, 0, 16},   {229, 0, 16},    {224, 0, 17},
        {228, 0, 17},   {226, 0, 18},    {57, 0, 20},
        {98, 0, 96},    {89, 0, 97},     {97, 0, 105},
        {85, 0, 106},   {88, 0, 13},     {83, 0, 144},
        {71, 0, 145},   {51, ';', 0xBA}, {135, 0, 0xE2},
        {137, 0, 0xDC}, {0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(virtual_key_of(c.scancode, c.keycode), c.vk) << c.scancode;
    }
    // SDL counts left, middle, right as 1, 2, 3; a further button has no code and gives 0.
    EXPECT_EQ(mouse_code_of(1), kMouseLeft);
    EXPECT_EQ(mouse_code_of(2), kMouseMiddle);
    EXPECT_EQ(mouse_code_of(3), kMouseRight);
    EXPECT_EQ(mouse_code_of(4), 0);
}

// The desktop backend on an X server of its own; skipped where Xvfb is missing.
class SdlSmoke : public ::testing::Test {
  protected:
    // A skip or a failed ASSERT in here keeps googletest from running the test body, so the bodies
    // use the platform without checking it for null.
    void SetUp() override {
        if (!server_.start()) {
            GTEST_SKIP() << "no Xvfb here";
        }
        // Both variables must be set before SDL starts its video, which reads them to pick the
        // driver and the server.
        setenv("DISPLAY", server_.display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        std::string error;
        platform = SdlPlatform::create(error);
        ASSERT_NE(platform, nullptr) << error;
    }

    // Members are destroyed in reverse order, so the platform closes its connection while the
    // server still runs. Swapping these two would end the server first.
    XvfbServer server_;
    std::unique_ptr<SdlPlatform> platform;
};

TEST_F(SdlSmoke, WindowTitleEventsAndClose) {
    ASSERT_TRUE(platform->create_window("ＴＯＶＲＥＬ　スクリプトエンジン", 640, 480));
    EXPECT_EQ(platform->window_title(), "ＴＯＶＲＥＬ　スクリプトエンジン");
    int32_t width = 0, height = 0;
    platform->client_size(width, height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    platform->set_window_title("KATAZUKE");
    EXPECT_EQ(platform->window_title(), "KATAZUKE");
    uint64_t start = platform->now_ms();
    platform->sleep_ms(20);
    EXPECT_GE(platform->now_ms() - start, 20u);
    // The server's own events come through the translation: a pointer move.
    platform->warp_mouse(100, 50);
    // Other events may come before the move, so the wait looks for the exact position and goes on
    // for up to 600 passes of 5 ms, about 3 seconds. A slow server only makes the test longer.
    bool moved = false;
    PlatformEvent event;
    for (int pass = 0; pass < 600 && !moved; ++pass) {
        while (platform->poll_event(event)) {
            moved |= event.kind == EventKind::MouseMove && event.x == 100 && event.y == 50;
        }
        platform->sleep_ms(5);
    }
    EXPECT_TRUE(moved);
    platform->set_clipboard_text("テキスト");
    platform->destroy_window();
    EXPECT_EQ(platform->window_title(), "");
    platform.reset();
}

// A watched program's end comes as an event with its exit status.
TEST_F(SdlSmoke, AWatchedProgramsEndIsAnEvent) {
    ASSERT_TRUE(platform->create_window("compile", 64, 48));
    // A program that cannot be started is reported by the return value. It must not send an end
    // event as well, since the list below has to hold the 4 alone.
    EXPECT_FALSE(platform->start_watched_program({"tovrel-no-such-compiler"}, {}));
    ASSERT_TRUE(platform->start_watched_program({"sh", "-c", "exit 4"}, {}));
    std::vector<int32_t> ended;
    PlatformEvent event;
    for (int pass = 0; pass < 1000 && ended.empty(); ++pass) {
        while (platform->poll_event(event)) {
            if (event.kind == EventKind::ProgramEnded) {
                ended.push_back(event.code);
            }
        }
        platform->sleep_ms(5);
    }
    EXPECT_EQ(ended, std::vector<int32_t>{4});
    platform->destroy_window();
}

TEST_F(SdlSmoke, PresentedFramesReachTheWindowImage) {
    ASSERT_TRUE(platform->create_window("frames", 8, 4));
    std::vector<uint8_t> page(4 * 12, 0x55);
    // The first rectangle covers columns 0 and 1 of the page. The second starts right of the 4
    // pixel page and runs past the 8 by 4 window, so it has to be cut to the window before
    // anything is written.
    std::vector<WindowRect> rects{{0, 0, 2, 4}, {6, 0, 10, 10}};
    FrameView f;
    f.pixels = page.data();
    f.width = 4;
    f.height = 4;
    f.stride = 12;
    f.bordered = true;
    f.changed = rects.data();
    f.changed_count = rects.size();
    platform->present(f);
    const std::vector<uint8_t>& image = platform->window_image();
    // The image has three bytes a pixel and no row padding, so pixel (x, y) starts at (y * 8 + x)
    // * 3. The last check's 75 is row 3, column 1, inside the first rectangle.
    ASSERT_EQ(image.size(), 8u * 4 * 3);
    EXPECT_EQ(image[0], 0x55);
    EXPECT_EQ(image[3 * 3], 0); // not repainted
    EXPECT_EQ(image[7 * 3], 0); // bordered: black beside the page
    EXPECT_EQ(image[3 * 8 * 3 + 1 * 3], 0x55);
    platform->destroy_window();
}

// SDL does not poll controllers by itself (its waits would wake every
// millisecond): a controller that connects, and its buttons, reach the game
// through the event polls and the reads.
TEST_F(SdlSmoke, AControllerIsSeenAndReadWithoutSdlsOwnPolling) {
    ASSERT_TRUE(platform->create_window("pad", 64, 48));
    int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER,
                                           SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    if (device < 0) {
        GTEST_SKIP() << "no virtual controllers in this SDL: " << SDL_GetError();
    }
    // The virtual device is driven through an open handle; its index alone cannot set a button.
    SDL_Joystick* stick = SDL_JoystickOpen(device);
    ASSERT_NE(stick, nullptr) << SDL_GetError();
    bool connected = false;
    PlatformEvent event;
    for (int pass = 0; pass < 200 && !connected; ++pass) {
        while (platform->poll_event(event)) {
            connected |= event.kind == EventKind::DeviceChange;
        }
        platform->sleep_ms(5);
    }
    ASSERT_TRUE(connected);
    GamepadState pad;
    ASSERT_TRUE(platform->read_gamepad(0, pad));
    EXPECT_EQ(pad.buttons, 0u);
    // SDL hands a virtual button on at its next joystick update. No event is polled before the
    // read, so read_gamepad has to bring about that update itself.
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
    ASSERT_TRUE(platform->read_gamepad(0, pad));
    EXPECT_EQ(pad.buttons, 2u) << "the bottom face button, read at once";
    SDL_JoystickClose(stick);
    SDL_JoystickDetachVirtual(device);
    platform->destroy_window();
}

TEST_F(SdlSmoke, TheStatusStripGrowsTheWindowAndTheNoticeComesAndGoes) {
    // The notice is shown and closed before any window exists, so it cannot depend on
    // create_window.
    platform->show_notice("BOOTING TOVREL...", "フォルダ情報の読み込み中…");
    platform->close_notice();
    ASSERT_TRUE(platform->create_window("status", 320, 200));
    platform->show_status_bar("ヘルプ -> バージョン情報");
    EXPECT_TRUE(platform->has_imgui());
    platform->set_status_text("42 ");
    int32_t width = 0, height = 0;
    platform->client_size(width, height);
    EXPECT_EQ(width, 320);
    EXPECT_GT(height, 200);
    platform->destroy_window();
}

// Full screen scales the picture area onto the screen: mouse positions come
// back as picture positions in each mode, and leaving gives the window its
// size and place again.
TEST_F(SdlSmoke, FullScreenScalesThePictureAndMapsTheMouseBack) {
    ASSERT_TRUE(platform->create_window("full", 80, 60));
    platform->move_window(30, 40);
    DisplayMode screen = platform->screen_mode();
    ASSERT_GT(screen.width, 80);
    EXPECT_FALSE(platform->display_modes().empty());
    int32_t x = 0, y = 0;
    // The place is read back instead of taken as 30, 40, so the comparison at the end is with what
    // the server really gave.
    platform->window_position(x, y);
    ASSERT_TRUE(platform->set_full_screen(true, 80, 60));
    int32_t width = 0, height = 0;
    platform->client_size(width, height);
    EXPECT_EQ(width, screen.width);
    EXPECT_EQ(height, screen.height);
    for (ScaleMode mode : {ScaleMode::Fit, ScaleMode::Integer, ScaleMode::Stretch}) {
        platform->set_scale_mode(mode);
        PictureLayout l = layout_picture(mode, 80, 60, width, height);
        // Starting at -1 makes a call that leaves its outputs untouched fail.
        int32_t px = -1, py = -1;
        // The middle of the drawn area must be the middle of the picture, and its corner the
        // origin. With a target 640 wide at x 0, 320 comes back as 320 * 80 / 640 = 40.
        platform->to_picture(l.target.x + l.target.width / 2, l.target.y + l.target.height / 2, px,
                             py);
        EXPECT_EQ(px, 40) << scale_mode_name(mode);
        EXPECT_EQ(py, 30) << scale_mode_name(mode);
        platform->to_picture(l.target.x, l.target.y, px, py);
        EXPECT_EQ(px, 0) << scale_mode_name(mode);
        EXPECT_EQ(py, 0) << scale_mode_name(mode);
    }
    ASSERT_TRUE(platform->set_full_screen(false, 80, 60));
    platform->client_size(width, height);
    EXPECT_EQ(width, 80);
    EXPECT_EQ(height, 60);
    int32_t bx = 0, by = 0;
    platform->window_position(bx, by);
    EXPECT_EQ(bx, x);
    EXPECT_EQ(by, y);
    int32_t px = -1, py = -1;
    // Back in the window the picture is drawn at its own size, so positions pass through
    // unchanged.
    platform->to_picture(10, 20, px, py);
    EXPECT_EQ(px, 10);
    EXPECT_EQ(py, 20);
    platform->destroy_window();
}

} // namespace
} // namespace tovrel::test
