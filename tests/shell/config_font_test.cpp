/*
 * Tests the font choice from the lookup of a name in a list up to the SELFONT dialog and the font
 * page. Each test builds a FontRun, a Runtime on the headless platform with its settings in a
 * temporary directory, and drives a dialog or page by script line or by direct change calls. Names
 * go in as CP932 bytes, while captions and list items are compared with plain literals. Results
 * are read back from the user font name, the stored settings and the text hooks.
 */
#include "base/cp932.h"
#include "platform/headless/headless_platform.h"
#include "shell/config_font_choice.h"
#include "shell/config_font_dialogs.h"
#include "shell/runtime_settings.h"
#include "shell/text_wiring.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace tovrel::test {
namespace {

std::string sjis(const char* utf8) {
    return to_cp932_or_raw(utf8);
}

// The member order matters: rt is constructed from platform, so platform must be declared before
// it. Destruction runs the other way round, so the Runtime goes first and the temporary directory
// last.
struct FontRun {
    FontRun() { rt.settings = SettingsStore(config.path(), "C", "G"); }
    // Matches the kind as well as the id. The result points into the vector passed in, so that
    // vector must outlive it and hold at least one control, because a failed search records a
    // failure and returns the first.
    const FormControl& control(const std::vector<FormControl>& controls, int32_t id,
                               FormControlKind kind) {
        for (const FormControl& c : controls) {
            if (c.id == id && c.kind == kind) {
                return c;
            }
        }
        ADD_FAILURE() << "no control " << id;
        return controls.front();
    }
    // Runs SELFONT over the names with the steps of one form line.
    bool run_dialog(std::vector<std::string> names, const std::string& steps) {
        // The script has to be loaded before the dialog runs, since it supplies the steps that
        // run_form_dialog plays.
        EXPECT_EQ(platform.load_dialog_script("form SELFONT " + steps + "\n"), "");
        std::unique_ptr<FormDialog> dialog = make_font_dialog(rt, std::move(names));
        return run_form_dialog(rt, *dialog);
    }
    TempDir config;
    HeadlessPlatform platform{nullptr};
    Runtime rt{platform};
};

TEST(FontDialog, TheSelectableFontIsChosenWithoutRegardToCase) {
    // "ア" is 83 41: its trail byte is no letter "A" to fold into "ャ" (83 61).
    std::vector<std::string> names = {sjis("ャ"), sjis("IPA明朝"), sjis("IPAゴシック"), sjis("ア")};
    struct Case {
        const char* selected;
        int32_t index;
    };
    const Case cases[] = {
        {"ipaゴシック", 2}, {"IPA明朝", 1}, {"ア", 3}, {"ャ", 0}, {"Absent", 0}, {"", 0},
    };
    // A name that matches nothing gives 0, the same index as a real match on the first entry, so 0
    // alone does not tell the two apart.
    for (const Case& c : cases) {
        EXPECT_EQ(font_selection(names, sjis(c.selected)), c.index) << c.selected;
    }
    FontRun run;
    run.rt.shell.user.font_name = sjis("ipaゴシック");
    std::unique_ptr<FormDialog> dialog = make_font_dialog(run.rt, names);
    // The view is kept in a variable because list below refers into its pages.
    FormDialogView v = dialog->view();
    EXPECT_EQ(v.name, "SELFONT");
    EXPECT_EQ(v.caption, "フォント選択");
    EXPECT_FALSE(v.reset);
    const FormControl& list = run.control(v.pages[0].controls, 1009, FormControlKind::Combo);
    EXPECT_EQ(list.value, 2);
    EXPECT_EQ(list.text, "フォント名");
    EXPECT_EQ(list.items[2], "IPAゴシック");
}

TEST(FontDialog, OkTakesTheChosenNameAndCancelKeepsTheOldOne) {
    std::vector<std::string> names = {sjis("IPA明朝"), sjis("IPAゴシック"),
                                      sjis("あいうえおかきくけこさしすせそたちつてと")};
    struct Case {
        const char* steps;
        bool ok;
        std::string name;
    };
    // Entry 7 lies outside the three names: ok still ends the dialog with true, and the name
    // selected at the start stays.
    const Case cases[] = {
        {"set 1009 1; ok", true, sjis("IPAゴシック")},
        {"set 1009 1; cancel", false, sjis("IPA明朝")},
        {"set 1009 7; ok", true, sjis("IPA明朝")},
        // 40 bytes are cut to the 15 characters that fit in 31.
        {"set 1009 2; ok", true, sjis("あいうえおかきくけこさしすせそ")},
    };
    for (const Case& c : cases) {
        // A new run for each case, so that a name taken by one ok is not the starting name of the
        // next.
        FontRun run;
        run.rt.shell.user.font_name = sjis("IPA明朝");
        EXPECT_EQ(run.run_dialog(names, c.steps), c.ok) << c.steps;
        EXPECT_EQ(run.rt.shell.user.font_name, c.name) << c.steps;
        EXPECT_FALSE(run.rt.settings.stored.changed) << "nothing is stored";
    }
    FontRun empty;
    empty.rt.shell.user.font_name = sjis("IPA明朝");
    EXPECT_TRUE(empty.run_dialog({}, "ok"));
    EXPECT_EQ(empty.rt.shell.user.font_name, sjis("IPA明朝")) << "an empty list keeps the name";
}

TEST(FontDialog, AnotherEntryRedrawsThePreview) {
    FontRun run;
    std::unique_ptr<FormDialog> dialog =
        make_font_dialog(run.rt, {sjis("IPA明朝"), sjis("IPAゴシック")});
    // Pixels are copied out at three bytes each, because p refers into a view that ends with the
    // lambda.
    auto picture = [&] {
        FormDialogView v = dialog->view();
        const FormControl& p = run.control(v.pages[0].controls, 0, FormControlKind::Picture);
        return std::make_pair(p.revision,
                              std::vector<uint8_t>(p.pixels, p.pixels + 3 * p.width * p.height));
    };
    auto [first, mincho] = picture();
    dialog->change({FormAction::Set, 1009, 0, {}});
    EXPECT_EQ(picture().first, first) << "the same entry";
    dialog->change({FormAction::Set, 1009, 1, {}});
    auto [second, gothic] = picture();
    EXPECT_NE(second, first);
    EXPECT_NE(gothic, mincho);
}

TEST(FontPage, TheFourSwitchesAreStoredOnOkAndReadByTheTextCalls) {
    FontRun run;
    wire_text(run.rt);
    // Switched off beforehand so that one box starts away from its default; the reset at the end
    // has to bring it back to 1.
    write_runtime_setting(run.rt, Setting::FontShadow, 0);
    std::unique_ptr<FormPageModel> page =
        make_font_page(run.rt, {sjis("IPA明朝"), sjis("IPAゴシック")});
    FormPage p = page->page();
    EXPECT_EQ(p.tab, "フォント");
    struct Box {
        int32_t id;
        const char* text;
        int32_t shown;
    };
    const Box boxes[] = {
        {1004, "アンチエイリアス", 1}, {1005, "影付き", 0}, {1006, "縁取り", 1}, {1008, "太字", 0}};
    for (const Box& b : boxes) {
        const FormControl& c = run.control(p.controls, b.id, FormControlKind::Check);
        EXPECT_EQ(c.text, b.text);
        EXPECT_EQ(c.value, b.shown) << b.text;
    }
    const FormControl& preview = run.control(p.controls, 0, FormControlKind::Picture);
    EXPECT_EQ(preview.height, 40 + kPreviewHeight + 6) << "rows at 10 and 40";

    page->change({FormAction::Set, 1004, 0, {}});
    page->change({FormAction::Set, 1008, 1, {}});
    page->change({FormAction::Set, 1009, 1, {}});
    // Cancel writes nothing, but it does not drop the pending changes either: the ok that follows
    // stores all three.
    page->cancel();
    EXPECT_EQ(read_runtime_setting(run.rt, Setting::FontAnti), 1) << "cancel stores nothing";
    page->ok();
    EXPECT_EQ(run.rt.shell.user.font_name, sjis("IPAゴシック"));
    // The second argument differs from the expected value in every line but Fuchidori's, so a hook
    // that merely returned it would fail.
    const TextHooks& h = run.rt.text.hooks;
    EXPECT_EQ(h.user_setting("FontAnti", 1), 0);
    EXPECT_EQ(h.user_setting("FontShadow", 1), 0);
    EXPECT_EQ(h.user_setting("Fuchidori", 1), 1);
    EXPECT_EQ(h.user_setting("FontBold", 0), 1);

    page->reset();
    // The same hooks are asked again without new wiring, so they have to look up the settings on
    // each call. FontAnti goes from 0 back to 1 and FontBold from 1 back to 0.
    page->ok();
    EXPECT_EQ(h.user_setting("FontAnti", 0), 1);
    EXPECT_EQ(h.user_setting("FontShadow", 0), 1);
    EXPECT_EQ(h.user_setting("Fuchidori", 0), 1);
    EXPECT_EQ(h.user_setting("FontBold", 1), 0);
}

} // namespace
} // namespace tovrel::test
