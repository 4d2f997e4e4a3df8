/*
 * Plays scripted answers to form dialogs on the headless platform. The caller shows a view of the
 * dialog at every step and gets back one action, while the platform writes what it was shown and
 * what it answered to a log. Waits in a script advance the platform's own clock, so the tests
 * check timing without sleeping. Lines that cannot be parsed are refused when the script is
 * loaded.
 */
#include "platform/headless/headless_platform.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace tovrel {
namespace {

// Builds the view a caller would pass, with the slider at the given value. The platform only
// returns the action, so the test passes 2000 itself after the set step, as a caller that applied
// it would.
FormDialogView speed_view(int32_t effect) {
    FormDialogView v;
    v.name = "SPEEDCONFIG";
    v.caption = "スピード設定";
    FormPage page;
    FormControl slider;
    slider.id = 1001;
    slider.kind = FormControlKind::Slider;
    slider.text = "画面効果";
    slider.value = effect;
    slider.max = 5000;
    FormControl box;
    box.id = 1004;
    box.kind = FormControlKind::Check;
    box.text = "既読のみ";
    page.controls = {slider, box};
    v.pages.push_back(page);
    return v;
}

std::string read_all(std::FILE* f) {
    // The log has just been written through the same stream; C requires a reposition or flush
    // before reading from it, and this also returns to the start.
    std::rewind(f);
    std::string out;
    char buf[512];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        out.append(buf, n);
    }
    return out;
}

TEST(HeadlessFormDialogs, StepsComeFromTheScriptAndWaitsMoveTheClock) {
    std::FILE* log = std::tmpfile();
    HeadlessPlatform p(log);
    // Each line answers one opening of a dialog, with its steps split by semicolons. An empty
    // result means the script was accepted.
    ASSERT_EQ(p.load_dialog_script("form SPEEDCONFIG set 1001 2000; wait 50; edit 7 a b; ok\n"
                                   "form SPEEDCONFIG tab 2\n"),
              "");
    EXPECT_EQ(p.form_dialog_step(speed_view(1000)).action, FormAction::Set);
    uint64_t before = p.now_ms();
    int nones = 0;
    FormDialogStep s;
    // During a wait each step returns None and moves the clock by at most 20 ms; the loop ends
    // with the first real action, the edit.
    while ((s = p.form_dialog_step(speed_view(2000))).action == FormAction::None) {
        ++nones;
    }
    EXPECT_EQ(p.now_ms() - before, 50u);
    EXPECT_EQ(nones, 3); // 20 + 20 + 10 ms
    EXPECT_EQ(s.action, FormAction::Edit);
    EXPECT_EQ(s.text, "a b");
    EXPECT_EQ(p.form_dialog_step(speed_view(2000)).action, FormAction::Ok);
    // The second line: its tab, then Cancel once the steps run out.
    FormDialogStep tab = p.form_dialog_step(speed_view(2000));
    EXPECT_EQ(tab.action, FormAction::Tab);
    // Scripts count tabs from 1 and the step counts from 0, so "tab 2" gives 1.
    EXPECT_EQ(tab.value, 1);
    EXPECT_EQ(p.form_dialog_step(speed_view(2000)).action, FormAction::Cancel);
    // Without a line, and for a line naming another dialog: cancelled at once.
    ASSERT_EQ(p.load_dialog_script("form VOLUMECONFIG ok\n"), "");
    EXPECT_EQ(p.form_dialog_step(speed_view(1000)).action, FormAction::Cancel);

    std::string text = read_all(log);
    // One unbroken stretch of the log: all controls at first, then after the set step the slider
    // with its new value.
    EXPECT_NE(text.find("form [スピード設定] SPEEDCONFIG\n"
                        "form control 1001 slider 1000 \"画面効果\" 0..5000\n"
                        "form control 1004 check 0 \"既読のみ\"\n"
                        "form step set 1001 2000\n"
                        "form control 1001 slider 2000 \"画面効果\" 0..5000\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("form step ok (closes)"), std::string::npos);
    EXPECT_NE(text.find("form expected VOLUMECONFIG"), std::string::npos);
    std::fclose(log);
}

TEST(HeadlessFormDialogs, RefusedLinesNameWhatIsWrong) {
    struct Case {
        const char* line;
        const char* error;
    };
    const Case kCases[] = {
        {"form", "line 1: form needs a dialog name"},
        {"form A set 1001", "line 1: set needs a control id and a value"},
        {"form A tab 0", "line 1: tab needs a number from 1"},
        {"form A wait x", "line 1: wait needs milliseconds from 1"},
        {"form A jump", "line 1: unknown form step jump"},
        {"form A ok now", "line 1: extra words after ok"},
    };
    for (const Case& c : kCases) {
        HeadlessPlatform p(nullptr);
        EXPECT_EQ(p.load_dialog_script(c.line), c.error) << c.line;
    }
}

} // namespace
} // namespace tovrel
