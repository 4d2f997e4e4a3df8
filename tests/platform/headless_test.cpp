/*
 * Checks how the headless platform stands in for a user: boxes, text inputs and save dialogs take
 * a queued answer if there is one and a fixed default otherwise. What was asked is recorded, so a
 * test can inspect it afterwards. The last test goes through MessageBoxes, which converts game
 * text before it reaches the platform.
 */
#include "platform/headless/headless_platform.h"
#include "platform/message_boxes.h"

#include <gtest/gtest.h>

namespace tovrel {
namespace {

// Each case queues at most one answer and shows one box, so no answer is meant for a later case.
// The answer that does not fit its box comes last.
TEST(HeadlessScriptBoxes, AnswersFromTheListOrTheDefaults) {
    HeadlessPlatform p(nullptr);
    struct Case {
        BoxButtons buttons;
        std::optional<BoxAnswer> queued;
        BoxAnswer expected;
    };
    const Case kCases[] = {
        {BoxButtons::Ok, std::nullopt, BoxAnswer::Ok},
        {BoxButtons::OkCancel, std::nullopt, BoxAnswer::Ok},
        {BoxButtons::YesNo, std::nullopt, BoxAnswer::Yes},
        {BoxButtons::RetryCancel, std::nullopt, BoxAnswer::Cancel},
        {BoxButtons::OkCancel, BoxAnswer::Cancel, BoxAnswer::Cancel},
        {BoxButtons::YesNo, BoxAnswer::No, BoxAnswer::No},
        {BoxButtons::RetryCancel, BoxAnswer::Retry, BoxAnswer::Retry},
        {BoxButtons::YesNo, BoxAnswer::Retry, BoxAnswer::Yes}, // not a button: the default
    };
    for (const Case& c : kCases) {
        if (c.queued) {
            p.queue_answer(*c.queued);
        }
        EXPECT_EQ(p.script_box(BoxIcon::Warning, c.buttons, "cap", "text"), c.expected);
    }
    ASSERT_EQ(p.script_boxes().size(), std::size(kCases));
    EXPECT_EQ(p.script_boxes()[0].caption, "cap");
}

// With nothing queued, an input returns its initial text and a save dialog counts as cancelled.
TEST(HeadlessDialogs, InputsAndSaveDialogsComeFromTheirLists) {
    HeadlessPlatform p(nullptr);
    EXPECT_EQ(p.input_string("c", "prompt", "initial"), "initial");
    p.queue_input("typed");
    EXPECT_EQ(p.input_string("c", "prompt", "initial"), "typed");
    SaveDialogRequest r;
    r.title = "t";
    EXPECT_EQ(p.save_file_dialog(r).outcome, DialogOutcome::Cancelled);
    p.queue_save_dialog({DialogOutcome::Chosen, "/x"});
    SaveDialogResult chosen = p.save_file_dialog(r);
    EXPECT_EQ(chosen.outcome, DialogOutcome::Chosen);
    EXPECT_EQ(chosen.path, "/x");
    // The cancelled request is recorded as well as the answered one.
    EXPECT_EQ(p.save_dialogs().size(), 2u);
    // The program is only recorded and reported as started; no program named "never" has to exist.
    EXPECT_TRUE(p.start_program({"never", "started"}, "/f"));
    ASSERT_EQ(p.programs().size(), 1u);
    EXPECT_EQ(p.programs()[0].folder, "/f");
}

TEST(MessageBoxes, ScriptBoxesGoToTheClipboardToo) {
    HeadlessPlatform p(nullptr);
    MessageBoxes boxes(p);
    boxes.caption = "\x83\x51"; // ゲ in Shift-JIS
    // The bytes are 字 in Shift-JIS. Box and clipboard both receive UTF-8, and the clipboard gets
    // the text without the caption.
    EXPECT_EQ(show_script_box(boxes, BoxIcon::Error, BoxButtons::YesNo, "\x8e\x9a"),
              BoxAnswer::Yes);
    EXPECT_EQ(p.clipboard(), "字");
    EXPECT_EQ(p.script_boxes()[0].caption, "ゲ");
    EXPECT_EQ(p.script_boxes()[0].text, "字");
}

} // namespace
} // namespace tovrel
