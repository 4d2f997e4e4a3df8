/*
 * Checks start-up, shutdown and window placement against a headless platform, with temporary
 * folders for the game and its settings. A typical test puts an env file into the game folder,
 * packed or loose, and lets start_in find the folder and read the settings. The test then calls
 * one step on the shared Runtime and looks at the stored settings, the recorded boxes, the window
 * title or the posted messages. Stored settings outlast a second start_in within one test, and
 * several tests rely on that. The run mode and placement tables need no Runtime.
 */
#include "base/cp932.h"
#include "base/text_format.h"
#include "graphics/pictures.h"
#include "platform/headless/headless_platform.h"
#include "shell/runtime_settings.h"
#include "shell/shutdown.h"
#include "shell/startup_steps.h"
#include "shell/window_placement.h"
#include "storage/archive_writer.h"
#include "storage/name_hash.h"
#include "storage/resource_scan.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace tovrel::test {
namespace {

// The TITLEBAR value comes back as the box caption, which is how the tests tell that the env was
// really read.
constexpr const char* kEnv = "TITLEBAR startup-test\nREG_GLOBAL TESTS\nREG_LOCAL STARTUP\n";

class StartupTest : public ::testing::Test {
  protected:
    StartupTest() {
        // Stored settings go to a temporary folder, and a requested process end is only noted in
        // quits, so the test process keeps running.
        rt.options.settings_root = config.path();
        rt.pump.end_process = [this](int code) { quits.push_back(code); };
    }

    // game/fastdata.arc holding the env file: product mode.
    void pack_env(const std::filesystem::path& folder) {
        // The loose env file is staged apart from the game folder. Left beside the archive, it
        // would no longer be a purely packed game.
        TempDir staging;
        std::vector<ArchiveSource> sources = {
            {resource_key("tovrel.env"), "tovrel.env", staging.write("tovrel.env", kEnv)}};
        std::filesystem::create_directories(folder);
        ASSERT_EQ(write_archive(folder / "fastdata.arc", 2, sources), "");
    }

    // Reads the env and the settings as start-up does.
    void start_in(const std::filesystem::path& folder) {
        rt.options.game_folders = {folder};
        // The folder must be found before its settings can be read. A failed ASSERT leaves only
        // this helper, not the calling test.
        ASSERT_TRUE(find_game_folder(rt));
        read_game_settings(rt);
    }

    const std::vector<HeadlessPlatform::BoxRecord>& boxes() { return platform.boxes(); }

    TempDir game;
    TempDir config;
    // Declared before rt because members are built in declaration order and rt takes the platform
    // in its initializer; destruction runs the other way round.
    HeadlessPlatform platform{nullptr};
    Runtime rt{platform};
    std::vector<int> quits;
};

TEST(RunMode, OnlyFolderArchiveProductAndResetResultsCount) {
    struct Case {
        int32_t mode;
        int value;
        int32_t expected;
    };
    // 0 selects debug, 2 product and -2 goes back to undecided, while 1 and -1 leave the mode as
    // it was, whether undecided or debug.
    for (Case c :
         {Case{kRunModeUndecided, 1, kRunModeUndecided},
          Case{kRunModeUndecided, -1, kRunModeUndecided}, Case{kRunModeUndecided, 0, kRunModeDebug},
          Case{kRunModeDebug, 1, kRunModeDebug}, Case{kRunModeDebug, 2, kRunModeProduct},
          Case{kRunModeProduct, -2, kRunModeUndecided}}) {
        EXPECT_EQ(next_run_mode(c.mode, c.value), c.expected) << c.mode << " " << c.value;
    }
}

TEST_F(StartupTest, AnArchivedFastdataIsProductModeAndAFolderIsDebugMode) {
    pack_env(game.path());
    start_in(game.path());
    EXPECT_EQ(rt.shell.run_mode, kRunModeProduct);
    EXPECT_EQ(to_utf8_or_raw(rt.boxes.caption), "startup-test");

    // fastdata.arc is still in place here, so the update folder's result has to override the
    // archive's.
    game.write("update/patch.dat", "a development folder");
    start_in(game.path());
    EXPECT_EQ(rt.shell.run_mode, kRunModeDebug) << "update registers as a folder";
}

TEST_F(StartupTest, TheSecondFolderIsTriedWhenTheFirstHasNoEnvFile) {
    TempDir elsewhere;
    elsewhere.write("data/other.dat", "no env here");
    pack_env(game.path());
    rt.options.game_folders = {elsewhere.path(), game.path()};
    ASSERT_TRUE(find_game_folder(rt));
    EXPECT_EQ(rt.storage.game_folder, game.path());
    EXPECT_EQ(rt.storage.groups.size(), 1u) << "the first attempt's groups are gone";

    // Neither entry has an env file, so the search runs off the end of the list and reports
    // failure.
    rt.options.game_folders = {elsewhere.path(), elsewhere.path()};
    EXPECT_FALSE(find_game_folder(rt));
}

TEST_F(StartupTest, StoredValuesAreClampedAndWinStatIsClearedAtOnce) {
    pack_env(game.path());
    start_in(game.path());
    // Out-of-range values are stored on purpose: the limits apply on reading, where 7 becomes 3
    // and -2 becomes 0.
    write_runtime_setting(rt, Setting::GameSpeed, 7);
    write_runtime_setting(rt, Setting::NANIDO, -2);
    write_runtime_setting(rt, Setting::WinStat, 1);
    read_window_settings(rt);
    EXPECT_EQ(rt.shell.window.game_speed, 3);
    EXPECT_EQ(rt.shell.window.nanido, 0);
    EXPECT_EQ(rt.shell.window.saved_full_screen, 1);
    // The stored flag is already 0 after one read, and only saved_full_screen still carries the 1.
    EXPECT_EQ(read_runtime_setting(rt, Setting::WinStat), 0);
    EXPECT_EQ(rt.shell.window.win_pos_x, kNeverPlaced);
    EXPECT_EQ(rt.vm.debug.settings.editor, "none") << "product mode keeps the stored editor";
    EXPECT_FALSE(rt.vm.debug.settings.debug_mode);
}

TEST_F(StartupTest, TheAbnormalEndQuestionIsAskedInDebugModeOnly) {
    pack_env(game.path());
    start_in(game.path());
    // The first call finds no flag and sets it. Nothing clears it afterwards, so each later call
    // in this test sees an abnormal end.
    check_abnormal_end(rt);
    EXPECT_TRUE(boxes().empty()) << "no flag yet";
    EXPECT_EQ(read_runtime_setting(rt, Setting::AbnormalTerminateFlg), 1);

    check_abnormal_end(rt);
    EXPECT_TRUE(boxes().empty()) << "product mode never asks";

    std::filesystem::remove(game / "fastdata.arc");
    game.write("fastdata/tovrel.env", kEnv);
    start_in(game.path());
    ASSERT_EQ(rt.shell.run_mode, kRunModeDebug);
    // The answer is queued before the call that opens the box.
    platform.queue_answer(BoxAnswer::Yes);
    check_abnormal_end(rt);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].kind, BoxKind::Question);
    EXPECT_EQ(boxes()[0].caption, "異常終了の検出");
    EXPECT_NE(boxes()[0].text.find("ＨＤＤキャッシュを破棄しますか？（推奨）"), std::string::npos);
    EXPECT_TRUE(rt.storage.discard_cache);
    EXPECT_EQ(to_utf8_or_raw(rt.boxes.caption), "startup-test") << "caption restored";

    platform.queue_answer(BoxAnswer::No);
    check_abnormal_end(rt);
    // The second answer replaces the first: discard_cache goes back from true to false.
    EXPECT_FALSE(rt.storage.discard_cache);
}

TEST_F(StartupTest, DecliningTheCloseKeepsTheFlagsOfARunningGame) {
    pack_env(game.path());
    start_in(game.path());
    platform.create_window("startup-test", 640, 480);
    platform.move_window(120, 80);
    // Sets the flag to 1, the value that a declined close must leave alone.
    check_abnormal_end(rt);

    platform.queue_answer(BoxAnswer::No);
    close_requested(rt);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, "終了してよろしいですか？");
    EXPECT_EQ(read_runtime_setting(rt, Setting::AbnormalTerminateFlg), 1);
    EXPECT_EQ(read_runtime_setting(rt, Setting::WinStat), 0);
    EXPECT_EQ(read_runtime_setting(rt, Setting::WinPosX), 120) << "saved before the question";
    EXPECT_TRUE(rt.pump.posted.empty());

    platform.queue_answer(BoxAnswer::Yes);
    close_requested(rt);
    EXPECT_EQ(read_runtime_setting(rt, Setting::AbnormalTerminateFlg), 0);
    ASSERT_EQ(rt.pump.posted.size(), 1u);
    EXPECT_EQ(rt.pump.posted[0].message, kMsgQuit);
    // Yes only posts the quit message. The exit code 0 reaches end_process once the messages are
    // pumped.
    pump_messages(rt.pump);
    EXPECT_EQ(quits, std::vector<int>{0});
}

TEST_F(StartupTest, ExecOutNamesItsStepsInDebugModeOnly) {
    game.write("fastdata/tovrel.env", kEnv);
    start_in(game.path());
    platform.create_window("startup-test", 640, 480);
    exec_out(rt);
    EXPECT_EQ(platform.window_title(), "ExecOut - END");
    release_display(rt);
    EXPECT_EQ(platform.window_title(), "KATAZUKE - END");

    rt.shell.run_mode = kRunModeProduct;
    // The title is reset first, since the debug steps left their own text in it and the check
    // below expects it untouched.
    platform.set_window_title("startup-test");
    exec_out(rt);
    release_display(rt);
    EXPECT_EQ(platform.window_title(), "startup-test");
}

TEST_F(StartupTest, ThePictureBudgetIsHalfTheFreeMemoryWithinItsBounds) {
    struct Case {
        int64_t available;
        uint64_t budget;
    };
    // Half the free memory, held between 4 and 256 MiB: 6 MiB would give 3 and is raised to 4, 100
    // gives 50, and 16 GiB would give 8 GiB and is cut to 256 MiB. An amount of -1 gets the lower
    // bound. The 16 is widened to 64 bits because the shift would overflow an int.
    for (Case c : {Case{-1, 4u << 20}, Case{6 << 20, 4u << 20}, Case{100 << 20, 50u << 20},
                   Case{int64_t{16} << 30, 256u << 20}}) {
        set_picture_budget(rt, c.available);
        EXPECT_EQ(rt.graphics.pictures->cache.budget, c.budget) << c.available;
    }
}

TEST(WindowPlacement, TheSavedPositionIsKeptOnTheDesktop) {
    const DesktopExtent desktop{0, 0, 1920, 1080};
    struct Case {
        int32_t x, y;
        bool default_position;
        int32_t left, top;
    };
    // At least 128 of the 640 columns must stay on the desktop: -512 + 640 = 128 and 1920 - 1792 =
    // 128, and one pixel further gives the default position. The top is clamped instead: -30
    // becomes 0 and 921 becomes 920.
    for (Case c :
         {Case{kNeverPlaced, kNeverPlaced, true, kNeverPlaced, 0}, Case{100, 50, false, 100, 50},
          Case{-512, 0, false, -512, 0}, Case{-513, 0, true, -513, 0},
          Case{1792, 0, false, 1792, 0}, Case{1793, 0, true, 1793, 0}, Case{0, -30, false, 0, 0},
          Case{0, 920, false, 0, 920}, Case{0, 921, false, 0, 920}}) {
        PlacementInput in;
        in.win_pos_x = c.x;
        in.win_pos_y = c.y;
        WindowPlacement p = place_window(in, desktop);
        EXPECT_EQ(p.default_position, c.default_position) << c.x << "," << c.y;
        EXPECT_EQ(p.forget_full_screen, c.default_position);
        // A rejected x is still handed back in left, so callers have to look at default_position
        // first.
        EXPECT_EQ(p.left, c.left) << c.x << "," << c.y;
        EXPECT_EQ(p.top, c.top) << c.x << "," << c.y;
        EXPECT_EQ(p.width, 640);
        EXPECT_EQ(p.height, 480);
    }
    PlacementInput in;
    in.win_pos_x = 10;
    in.win_pos_y = 10;
    in.status_bar = true;
    in.caption_height = 20;
    EXPECT_EQ(place_window(in, desktop).height, 480 + 25);
    // Without position saving, even the valid 10,10 is ignored and the size comes back as 0 by 0.
    in.save_screen_pos = false;
    WindowPlacement p = place_window(in, desktop);
    EXPECT_TRUE(p.default_position);
    EXPECT_EQ(p.width, 0);
    EXPECT_EQ(p.height, 0);
}

} // namespace
} // namespace tovrel::test
