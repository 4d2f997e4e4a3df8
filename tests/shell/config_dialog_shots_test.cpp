// The settings dialogs that only the menu opens, as a player sees them: each
// dialog's own model drawn by the desktop backend on a private X server, its
// screenshot compared with tests/e2e/golden (regenerate with
// TOVREL_UPDATE_GOLDEN=1 and look at the pictures before committing them).
// The dialogs the scripts open are shot through the program in tests/e2e.
#include "base/text_format.h"
#include "golden_compare.h"
#include "platform/sdl/sdl_platform.h"
#include "shell/config_models.h"
#include "shell/config_screen_dialogs.h"
#include "shell/runtime.h"
#include "shell/settings_store.h"
#include "shell/user_settings_store.h"
#include "support/temp_dir.h"
#include "support/xvfb_server.h"

#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace tovrel::test {
namespace {

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;
// Enough steps for the dialog to be measured, shown and settled.
constexpr int kSteps = 8;

// One dialog to shoot. The name serves twice, for the golden picture and for the test's own name,
// so it must be unique even without its underscores.
struct MenuShot {
    const char* name;
    const char* env; // UTF-8
    bool debug;
    std::function<std::unique_ptr<FormDialog>(Runtime&)> make;
};

class MenuDialogShots : public ::testing::TestWithParam<MenuShot> {};

TEST_P(MenuDialogShots, TheOpenDialogLooksAsItsGolden) {
    const MenuShot& shot = GetParam();
    XvfbServer server;
    if (!server.start()) {
        GTEST_SKIP() << "no Xvfb here";
    }
    setenv("DISPLAY", server.display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    // Drawing in software keeps the pixels independent of the machine's graphics driver.
    setenv("SDL_RENDER_DRIVER", "software", 1);
    std::string error;
    std::unique_ptr<SdlPlatform> platform = SdlPlatform::create(error);
    ASSERT_NE(platform, nullptr) << error;
    ASSERT_TRUE(platform->create_window("dialog", kWidth, kHeight));
    // A black picture is presented first, so the dialog is always shot over the same background.
    std::vector<uint8_t> black(size_t(kWidth) * kHeight * 3, 0);
    WindowRect all{0, 0, kWidth, kHeight};
    FrameView frame;
    frame.pixels = black.data();
    frame.width = kWidth;
    frame.height = kHeight;
    frame.stride = kWidth * 3;
    frame.changed = &all;
    frame.changed_count = 1;
    platform->present(frame);
    {
        // The fresh directory gives each dialog an empty settings store. The inner block ends the
        // dialog and the runtime before the window is destroyed, as the runtime holds on to the
        // platform.
        TempDir config;
        Runtime rt(*platform);
        // The order matters: the store is opened from the env, and the player's settings are
        // loaded from both.
        rt.env = parse_env(sjis_text(shot.env));
        rt.settings = open_settings_store(rt.env, config.path());
        rt.shell.run_mode = shot.debug ? kRunModeDebug : kRunModeProduct;
        load_user_settings(rt);
        UserSettings& u = rt.shell.user;
        u.voice_labels[0] = sjis_text("あかね");
        u.voice_labels[1] = sjis_text("みどり");
        u.voice_labels[2] = sjis_text("あおい");
        // Level 0 turns the second voice off, so the picture shows a ticked box beside unticked
        // ones.
        u.voice_levels[1] = 0;
        u.voice_captions[0] = sjis_text("主な人物");
        std::unique_ptr<FormDialog> dialog = shot.make(rt);
        for (int i = 0; i < kSteps; ++i) {
            // The view is taken anew for each step, and what the step returns is dropped: nobody
            // operates the dialog here.
            platform->form_dialog_step(dialog->view());
        }
        std::filesystem::path taken = config.path() / "shot.png";
        ASSERT_TRUE(platform->write_screenshot(taken.string(), error)) << error;
        // The golden for voice_setup is dialog_voice_setup. A mismatch does not stop the test, so
        // the window is still destroyed.
        EXPECT_TRUE(
            looks_like_golden(TOVREL_GOLDEN_DIR, taken, std::string("dialog_") + shot.name));
    }
    platform->destroy_window();
}

const MenuShot kShots[] = {
    {"voice_setup", "", false, make_voice_setup_dialog},
    {"extra_setup", "USEEXTRASETUP 1\n", false, make_extra_setup_dialog},
    {"about", "APPNAME 森の物語\nVERSION 1.0\nCOPYRIGHT (C)|森の会\nURL https://example.org/\n",
     false, make_about_dialog},
    {"about_debug", "APPNAME 森の物語\n", true, make_debug_about_dialog},
    {"support", "SUPPORTURL https://example.org/support\nSUPPORTSTR メール▼ウェブ\n", false,
     make_support_dialog},
    {"screen_option", "", false, make_screen_option_dialog},
};

INSTANTIATE_TEST_SUITE_P(Menu, MenuDialogShots, ::testing::ValuesIn(kShots),
                         [](const ::testing::TestParamInfo<MenuShot>& param) {
                             // Googletest wants no underscores in test names, so about_debug
                             // becomes aboutdebug.
                             std::string name = param.param.name;
                             std::erase(name, '_');
                             return name;
                         });

} // namespace
} // namespace tovrel::test
