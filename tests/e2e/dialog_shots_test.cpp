// The settings dialogs as a player sees them: the tovrel program in its
// window on a private X server opens each dialog from its script, and the
// screenshot taken while it is open is compared with tests/e2e/golden. After
// an intended change, regenerate them with
//   TOVREL_UPDATE_GOLDEN=1 ctest --test-dir build -R DialogShots
// and look at the new pictures before committing them.
#include "base/cp932.h"
#include "game_runner.h"
#include "golden_compare.h"
#include "support/xvfb_server.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace tovrel::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kEnv = "TITLEBAR dialog-shots\nREG_GLOBAL E2E\nREG_LOCAL SHOTS\n"
                             "CLIENT_WIDTH 640\nCLIENT_HEIGHT 480\n";

struct Shot {
    const char* name;  // of the golden picture
    const char* call;  // what the script does before its wait
    int32_t last_page; // the tabbed dialog's stored page
};

class DialogShots : public ::testing::TestWithParam<Shot> {};

TEST_P(DialogShots, TheOpenDialogLooksAsItsGolden) {
    const Shot& shot = GetParam();
    XvfbServer server;
    if (!server.start()) {
        GTEST_SKIP() << "no Xvfb here";
    }
    GameRunner g;
    g.set_env("DISPLAY", server.display());
    g.set_env("SDL_VIDEODRIVER", "x11");
    g.set_env("SDL_RENDER_DRIVER", "software");
    write_file(g.log_path("leaks.supp"), "leak:libdbus-1.so\nleak:libfontconfig.so\n");
    g.set_env("LSAN_OPTIONS", "suppressions=" + g.log_path("leaks.supp").string());
    g.write("fastdata/tovrel.env", *utf8_to_cp932(std::string(kEnv) + "USEEXTRASETUP 0\n"));
    g.pack("fastdata");
    g.script("start", std::string(R"(.entry $main@GLOBAL
.function $init@GLOBAL
    ret
.function $main@GLOBAL
)") + shot.call + R"(
    push -1
    sys.void time_wait 1
    ret
)");
    g.pack("scenario");
    fs::path settings = g.settings_file("E2E", "SHOTS");
    fs::create_directories(settings.parent_path());
    write_file(settings, "CONFIG_LASTPAGE=" + std::to_string(shot.last_page) + "\n");
    fs::path shots = g.log_path("shots");
    fs::create_directories(shots);
    RunResult r = g.run({"--run-for", "1500", "--shot-at", "1200", "--shot-dir", shots.string(),
                         g.game().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(looks_like_golden(TOVREL_GOLDEN_DIR, shots / "shot-1200.png",
                                  std::string("dialog_") + shot.name));
}

const Shot kShots[] = {
    {"speed", "    sys.void speed_dialog 0", 0},
    {"volume", "    sys.void sound_dialog 0", 0},
    {"config_system", "    sys.void config_dialog 0", 0},
    {"config_sound", "    sys.void config_dialog 0", 1},
    {"config_screen", "    sys.void config_dialog 0", 2},
    {"config_font", "    sys.void config_dialog 0", 3},
    {"font", "    spush \"IPAGothic\"\n    push 0\n    sys.void font_select_dialog 2", 0},
};

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogShots, ::testing::ValuesIn(kShots),
                         [](const ::testing::TestParamInfo<Shot>& param) {
                             std::string name = param.param.name;
                             name.erase(std::remove(name.begin(), name.end(), '_'), name.end());
                             return name;
                         });

} // namespace
} // namespace tovrel::test
