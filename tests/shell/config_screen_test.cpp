/*
 * Tests the choice of a full-screen mode: building the list of entries, applying one, and the
 * option dialog and screen page that offer them. The list tests pass a hand-made query to
 * fill_screen_mode_list, while the others go through ScreenRun, which starts a display from
 * environment text and a stored wide decision. The wide flag links the parts: an applied entry's
 * flag is stored as FullScWide5 and becomes the display's wide_mode. On the automatic entries 0, 1
 * and 2 mean 4:3, 16:10 and 16:9; on the concrete modes listed here it is just 0 or 1.
 */
#include "graphics/display.h"
#include "platform/headless/headless_platform.h"
#include "shell/config_screen_dialogs.h"
#include "shell/config_screen_modes.h"
#include "shell/display_wiring.h"
#include "shell/runtime_settings.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace tovrel::test {
namespace {

std::vector<std::string> labels(const ScreenModeList& list) {
    std::vector<std::string> out;
    for (const ScreenModeEntry& e : list.entries) {
        out.push_back(e.label);
    }
    return out;
}

std::vector<int32_t> wide_flags(const ScreenModeList& list) {
    std::vector<int32_t> out;
    for (const ScreenModeEntry& e : list.entries) {
        out.push_back(e.wide);
    }
    return out;
}

// The headless screen: 1920 x 1080 with its ten modes, a game of 800 x 600.
ScreenModeQuery headless_query(bool detect) {
    // The platform is needed just to fetch the modes; the query keeps its own list, so the
    // platform may end with this function.
    HeadlessPlatform platform{nullptr};
    ScreenModeQuery q;
    q.detect_wide = detect;
    // Class 2 brings the 16:10 and 16:9 automatic entries into the list; class 0 leaves them out.
    q.monitor_class = 2;
    q.client_width = 800;
    q.client_height = 600;
    q.min_height = 600;
    q.modes = platform.display_modes();
    return q;
}

TEST(ScreenModeList, TheHeadlessModesThatHold800x600) {
    // Three automatic entries come first, then nine of the ten headless modes, which gives 12. The
    // later tests count on these positions: 3 is 800x600, 4 is 1024x768 and 5 is 1280x720.
    ScreenModeList wide = fill_screen_mode_list(headless_query(true));
    EXPECT_EQ(labels(wide),
              (std::vector<std::string>{
                  "標準(4:3優先)", "標準(16:10優先)", "標準(16:9優先)", "800x600 32Bit 60Hz",
                  "1024x768 32Bit 60Hz", "1280x720 32Bit 60Hz", "1280x800 32Bit 60Hz",
                  "1280x1024 32Bit 60Hz", "1366x768 32Bit 60Hz", "1440x900 32Bit 60Hz",
                  "1680x1050 32Bit 60Hz", "1920x1080 32Bit 60Hz"}));
    EXPECT_EQ(wide_flags(wide), (std::vector<int32_t>{0, 1, 2, 0, 0, 1, 1, 0, 1, 1, 1, 1}));
    EXPECT_EQ(wide.selected, 0);

    // Without detection one automatic entry remains, followed by the mode that equals the client
    // size; larger modes are not offered.
    ScreenModeList exact = fill_screen_mode_list(headless_query(false));
    EXPECT_EQ(labels(exact), (std::vector<std::string>{"標準", "800x600 32Bit 60Hz"}));

    ScreenModeQuery square = headless_query(true);
    square.monitor_class = 0;
    // One automatic entry and the same nine modes make 10.
    EXPECT_EQ(fill_screen_mode_list(square).entries.size(), 10u) << "no 16:10 and 16:9 entries";
}

TEST(ScreenModeList, DepthRateAndMinimumHeightDecideWhichModesAreListed) {
    ScreenModeQuery q = headless_query(true);
    // The 8-bit mode is dropped although its size fits. A rate of 0 is accepted and its label has
    // no Hz part. The modes of 576 and 480 lines fall below the minimum of 600.
    q.modes = {{800, 600, 8, 60}, {800, 600, 16, 0}, {1024, 576, 32, 75}, {640, 480, 32, 60}};
    EXPECT_EQ(labels(fill_screen_mode_list(q)),
              (std::vector<std::string>{"標準(4:3優先)", "標準(16:10優先)", "標準(16:9優先)",
                                        "800x600 16Bit"}));
    q.min_height = 450; // the dialog in wide mode: 3H/4
    EXPECT_EQ(labels(fill_screen_mode_list(q)).back(), "1024x576 32Bit 75Hz");

    // Equal modes are not merged: 300 copies fill the list to its limit, and the automatic entries
    // count towards it.
    q.modes.assign(300, DisplayMode{1024, 768, 32, 60});
    EXPECT_EQ(fill_screen_mode_list(q).entries.size(), kScreenModeListSize);
}

TEST(ScreenModeList, TheCurrentSettingsChooseTheSelection) {
    struct Case {
        bool detect;
        int32_t monitor_class;
        ScreenModeEntry current;
        int32_t selected;
    };
    // The fields of current are rate, bits, wide flag, width, height and label. A concrete entry
    // is selected when the numbers agree; otherwise the automatic entry with the same wide flag is
    // taken, and the first entry if there is none. So 1280x720 with flag 1 and 60 Hz gives 5, but
    // with rate 0 it falls back to the 16:10 entry at 1.
    const Case cases[] = {
        {true, 2, {60, 32, 1, 1280, 720, {}}, 5},
        {true, 2, {0, 0, 2, 0, 0, {}}, 2},
        {true, 2, {0, 0, 1, 0, 0, {}}, 1},
        {true, 2, {60, 32, 0, 1280, 720, {}}, 0}, // the wide flag differs
        {true, 2, {0, 32, 1, 1280, 720, {}}, 1},  // the rate differs
        {true, 2, {60, 32, 0, 1024, 768, {}}, 4},
        {true, 0, {0, 0, 2, 0, 0, {}}, 0}, // no 16:9 entry: the first
        {false, 2, {0, 0, 2, 0, 0, {}}, 0},
        {false, 2, {60, 32, 0, 800, 600, {}}, 1},
    };
    for (const Case& c : cases) {
        ScreenModeQuery q = headless_query(c.detect);
        q.monitor_class = c.monitor_class;
        q.current = c.current;
        EXPECT_EQ(fill_screen_mode_list(q).selected, c.selected)
            << c.detect << " " << c.current.wide << " " << c.current.width;
    }
}

TEST(ScreenModeList, WideIsMoreThan135Hundredths) {
    struct Case {
        int32_t w, h, flag;
    };
    // The ratio is a whole number of hundredths: 1087 * 100 / 800 is 135.875, cut to 135 and not
    // wide, while 1088 gives exactly 136 and is. A height of 0 must give 0 without a division.
    const Case cases[] = {{1280, 800, 1}, {1024, 768, 0}, {1280, 1024, 0}, {1920, 1080, 1},
                          {1087, 800, 0}, {1088, 800, 1}, {800, 0, 0},     {8192, 600, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(display_mode_wide_flag(c.w, c.h), c.flag) << c.w << "x" << c.h;
    }
}

struct ScreenRun {
    // The wide decision: the stored FullScWide5 (without it 0 here: no 16:9
    // mode is 600 high).
    explicit ScreenRun(const std::string& env = "", int32_t wide = 2) {
        rt.env = parse_env("CLIENT_WIDTH 800\nCLIENT_HEIGHT 600\n" + env);
        rt.settings = SettingsStore(config.path(), "C", "G");
        // The wide decision must be in the store before start_display, so that the display starts
        // from it.
        write_named_setting(rt, "FullScWide5", wide);
        wire_display(rt);
        start_display(rt);
    }
    // Searches the list built from the current state of rt, so the same label can be looked up
    // again after a mode was applied. The entry is returned by value because the list lasts no
    // longer than the loop. An unknown label records a failure and gives a default entry.
    ScreenModeEntry entry(const std::string& label, bool dialog = false) {
        for (const ScreenModeEntry& e :
             fill_screen_mode_list(screen_mode_query(rt, dialog)).entries) {
            if (e.label == label) {
                return e;
            }
        }
        ADD_FAILURE() << "no entry " << label;
        return {};
    }
    int32_t stored(Setting s) { return read_runtime_setting(rt, s); }
    bool run(std::unique_ptr<FormDialog> dialog, const std::string& line) {
        EXPECT_EQ(platform.load_dialog_script(line + "\n"), "");
        return run_form_dialog(rt, *dialog);
    }
    TempDir config;
    HeadlessPlatform platform{nullptr};
    Runtime rt{platform};
    // An alias into rt, so it is declared after it; the tests see each change of the display
    // through it without fetching the state again.
    DisplayState& d = rt.graphics.display;
};

TEST(ScreenModeApply, AModeIsStoredAndBecomesTheFullScreenSizeInWindowMode) {
    ScreenRun run;
    ASSERT_EQ(run.d.wide_mode, 2) << "the 16:9 screen";
    // Full screen is entered first to show that applying a different mode leaves it.
    enter_full_screen(run.rt.graphics);
    ASSERT_TRUE(run.d.full_screen);
    apply_screen_mode(run.rt, run.entry("1440x900 32Bit 60Hz"));
    EXPECT_FALSE(run.d.full_screen);
    // 1440 * 100 / 900 is 160, above 135, so the entry's flag is 1 and replaces the 2 this run
    // began with.
    EXPECT_EQ(read_named_setting(run.rt, "FullScWide5", -1), 1);
    EXPECT_EQ(run.stored(Setting::RegWidth3), 1440);
    EXPECT_EQ(run.stored(Setting::RegHeight3), 900);
    EXPECT_EQ(run.rt.shell.window.full_screen_freq, 60);
    EXPECT_EQ(run.rt.shell.window.full_screen_bits, 32);
    EXPECT_EQ(run.d.wide_mode, 1);
    EXPECT_EQ(run.d.full_width, 1440);
    EXPECT_EQ(run.d.full_height, 900);
    EXPECT_EQ(run.d.client_width, 800);
    EXPECT_EQ(run.d.client_height, 600);

    // Back to automatic: the size is searched again for the entry's shape.
    apply_screen_mode(run.rt, run.entry("標準(16:10優先)"));
    EXPECT_EQ(run.stored(Setting::RegWidth3), 0);
    EXPECT_EQ(run.rt.shell.window.full_screen_freq, 0);
    // The headless modes have three 16:10 sizes, 1280x800, 1440x900 and 1680x1050, and the search
    // ends on the smallest. For 16:9 below it is 1280x720, not 1920x1080.
    EXPECT_EQ(run.d.full_width, 1280);
    EXPECT_EQ(run.d.full_height, 800);
    apply_screen_mode(run.rt, run.entry("標準(16:9優先)"));
    EXPECT_EQ(run.d.full_width, 1280);
    EXPECT_EQ(run.d.full_height, 720);

    // The current mode again changes nothing, full screen stays.
    enter_full_screen(run.rt.graphics);
    apply_screen_mode(run.rt, run.entry("標準(16:9優先)"));
    EXPECT_TRUE(run.d.full_screen);
}

TEST(ScreenModeApply, WithoutDetectionTheClientSizeIsTheFullScreenSize) {
    ScreenRun run("DETECTWIDEMONITOR 0\n");
    apply_screen_mode(run.rt, run.entry("800x600 32Bit 60Hz"));
    // The run stored 2 at its start, so the 0 here comes from the applied entry.
    EXPECT_EQ(read_named_setting(run.rt, "FullScWide5", -1), 0);
    EXPECT_EQ(run.stored(Setting::RegWidth3), 800);
    EXPECT_EQ(run.d.wide_mode, 0);
    EXPECT_EQ(run.d.full_width, 800);
    EXPECT_EQ(run.d.full_height, 600);
    EXPECT_EQ(run.d.refresh, 60);
}

TEST(ScreenOptionDialog, OkSetsTopmostFitScaleAndModeAndCancelNothing) {
    ScreenRun plain;
    // The dialog is destroyed at the end of this statement; the checks below read just what the
    // view itself holds.
    FormDialogView v = make_screen_option_dialog(plain.rt)->view();
    EXPECT_EQ(v.name, "SCREENOPTION");
    EXPECT_EQ(v.caption, "スクリーン詳細設定");
    std::vector<int32_t> ids;
    for (const FormControl& c : v.pages[0].controls) {
        ids.push_back(c.id);
    }
    EXPECT_EQ(ids, (std::vector<int32_t>{1005, 1009, 1090})) << "no fit box without FITTOSCREEN";

    ScreenRun cancelled("FITTOSCREEN 1\n");
    EXPECT_FALSE(cancelled.run(make_screen_option_dialog(cancelled.rt),
                               "form SCREENOPTION set 1005 1; set 1006 1; set 1009 5; cancel"));
    EXPECT_EQ(cancelled.rt.shell.window.topmost, 0);
    EXPECT_FALSE(cancelled.d.fit);
    EXPECT_EQ(cancelled.stored(Setting::RegWidth3), 0);

    ScreenRun run("FITTOSCREEN 1\n");
    enter_full_screen(run.rt.graphics);
    // Here 1005 is topmost, 1006 fit, 1009 the mode and 1090 the scale. Entry 5 is 1280x720, a
    // change of mode, and so full screen ends as well.
    EXPECT_TRUE(run.run(make_screen_option_dialog(run.rt),
                        "form SCREENOPTION set 1005 1; set 1006 1; set 1009 5; set 1090 2; ok"));
    EXPECT_EQ(run.rt.shell.window.topmost, 1);
    EXPECT_EQ(run.stored(Setting::FullScreenFit), 1);
    EXPECT_TRUE(run.d.fit);
    EXPECT_FALSE(run.d.full_screen);
    EXPECT_EQ(run.stored(Setting::RegWidth3), 1280);
    EXPECT_EQ(run.stored(Setting::RegHeight3), 720);
    EXPECT_EQ(run.d.scale_mode, ScaleMode::Stretch);
    EXPECT_EQ(read_named_setting(run.rt, "WindowScaleMode", 0), 2);
}

TEST(ScreenPage, OkSwitchesToTheChosenModeAndResetGoesBackToTheDefaults) {
    ScreenRun run;
    std::unique_ptr<FormPageModel> page = make_screen_page(run.rt);
    FormPage p = page->page();
    EXPECT_EQ(p.tab, "スクリーン");
    // Asks the model for a new page on each call, since p above is a snapshot that later changes
    // do not reach.
    auto value = [&](int32_t id) {
        for (const FormControl& c : page->page().controls) {
            if (c.id == id) {
                return c.value;
            }
        }
        ADD_FAILURE() << "no control " << id;
        return -1;
    };
    // 1054 and 1055 are the window and full-screen choices and exclude each other: setting 1055
    // below clears 1054. On this page 1006 saves the screen position, whereas in the option dialog
    // the same id is the fit box.
    EXPECT_EQ(value(1054), 1);
    EXPECT_EQ(value(1055), 0);
    EXPECT_EQ(value(1006), 1) << "SaveScreenpos";
    EXPECT_EQ(value(1009), 2) << "the wide decision";

    page->change({FormAction::Set, 1055, 1, {}});
    page->change({FormAction::Set, 1005, 1, {}});
    page->change({FormAction::Set, 1006, 0, {}});
    page->change({FormAction::Set, 1009, 3, {}});
    EXPECT_EQ(value(1054), 0);
    // Applying a new mode ends full screen, so the switch to full screen has to come after the
    // entry for both to hold afterwards.
    page->ok();
    EXPECT_TRUE(run.d.full_screen);
    EXPECT_EQ(run.platform.window_width(), 800) << "the entry's full-screen size";
    EXPECT_EQ(run.rt.shell.window.topmost, 1);
    EXPECT_EQ(run.stored(Setting::SaveScreenpos), 0);
    EXPECT_EQ(run.stored(Setting::RegWidth3), 800);

    // Reset does not put every control back to its first value: the window choice follows the
    // current mode and the list follows the wide flag, now 0 from the 800x600 entry. Returning to
    // a window therefore takes the explicit change of 1054 below.
    page->reset();
    EXPECT_EQ(value(1055), 1) << "the current mode";
    EXPECT_EQ(value(1005), 0);
    EXPECT_EQ(value(1006), 1);
    EXPECT_EQ(value(1009), 0) << "the wide decision the entry set";
    page->change({FormAction::Set, 1054, 1, {}});
    page->ok();
    EXPECT_FALSE(run.d.full_screen);
    EXPECT_EQ(run.rt.shell.window.topmost, 0);
}

} // namespace
} // namespace tovrel::test
