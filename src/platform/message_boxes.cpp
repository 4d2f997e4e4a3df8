/*
 * Shows the runtime's message boxes and does the work around them. The named boxes go through
 * show, which leaves full screen for error kinds, copies the text to the clipboard, asks the
 * platform and reports the answer to observe. Script boxes take a similar path of their own. Texts
 * come in as Shift-JIS and are converted to UTF-8 on the way to the platform.
 */
#include "platform/message_boxes.h"

#include "base/cp932.h"
#include "base/sjis.h"

namespace tovrel {
namespace {

void copy_to_clipboard(MessageBoxes& boxes, std::string_view text) {
    if (!boxes.append_to_clipboard) {
        boxes.platform.set_clipboard_text(to_utf8_or_raw(text));
        return;
    }
    // Cleared at once, so just this one box appends.
    boxes.append_to_clipboard = false;
    // Joined in CP932 because the limit counts bytes of that encoding, not of UTF-8.
    std::string joined = to_cp932_or_raw(boxes.platform.clipboard_text());
    joined += text;
    if (joined.size() > kClipboardAppendLimit) {
        // Cut on a character boundary.
        size_t cut = 0;
        // Walks whole characters from the start: a two-byte character at offset 4095 would end at
        // 4097, past 4096, so the text is cut to 4095 bytes.
        while (cut + sjis::char_length(joined, cut) <= kClipboardAppendLimit) {
            cut += sjis::char_length(joined, cut);
        }
        joined.resize(cut);
    }
    boxes.platform.set_clipboard_text(to_utf8_or_raw(joined));
}

BoxAnswer show(MessageBoxes& boxes, BoxKind kind, std::string_view text) {
    // Runs before the box opens, so that the box is not shown while the game still holds the full
    // screen.
    if ((kind == BoxKind::Error || kind == BoxKind::ErrorRetry) && boxes.before_screen_handoff) {
        boxes.before_screen_handoff();
    }
    copy_to_clipboard(boxes, text);
    BoxAnswer answer =
        boxes.platform.message_box(kind, to_utf8_or_raw(boxes.caption), to_utf8_or_raw(text));
    if (boxes.observe) {
        boxes.observe(box_kind_name(kind), text, answer);
    }
    return answer;
}

} // namespace

// Unlike show, this never calls before_screen_handoff, even for the Error icon.
BoxAnswer show_script_box(MessageBoxes& boxes, BoxIcon icon, BoxButtons buttons,
                          std::string_view text) {
    copy_to_clipboard(boxes, text);
    BoxAnswer answer = boxes.platform.script_box(icon, buttons, to_utf8_or_raw(boxes.caption),
                                                 to_utf8_or_raw(text));
    if (boxes.observe) {
        boxes.observe(box_icon_name(icon), text, answer);
    }
    return answer;
}

void show_error(MessageBoxes& boxes, std::string_view text) {
    show(boxes, BoxKind::Error, text);
}

void show_warning(MessageBoxes& boxes, std::string_view text) {
    show(boxes, BoxKind::Warning, text);
}

void show_information(MessageBoxes& boxes, std::string_view text) {
    show(boxes, BoxKind::Information, text);
}

// Any answer other than Yes counts as a no.
bool ask_question(MessageBoxes& boxes, std::string_view text) {
    return show(boxes, BoxKind::Question, text) == BoxAnswer::Yes;
}

// Any answer other than Retry ends the program. emergency_exit comes first, while the platform is
// still up; exit_process then does its own closing work and does not return.
void show_retry(MessageBoxes& boxes, std::string_view text) {
    if (show(boxes, BoxKind::ErrorRetry, text) == BoxAnswer::Retry) {
        return;
    }
    if (boxes.emergency_exit) {
        boxes.emergency_exit();
    }
    boxes.platform.exit_process(-1);
}

void fail_fatal(MessageBoxes& boxes, std::string_view text, int exit_code) {
    show_error(boxes, text);
    boxes.platform.exit_process(exit_code);
}

} // namespace tovrel

namespace tovrel {

// Leaves the clipboard alone and passes fixed UTF-8 texts straight to the platform, without the
// conversions and joined strings that show needs. The observer gets "malloc" as both kind and
// text.
void fail_out_of_memory(MessageBoxes& boxes) {
    if (boxes.before_screen_handoff) {
        boxes.before_screen_handoff();
    }
    BoxAnswer answer = boxes.platform.message_box(BoxKind::Error, "malloc",
                                                  "メモリ容量が不足しています。処理を中断します。");
    if (boxes.observe) {
        boxes.observe("malloc", "malloc", answer);
    }
    boxes.platform.exit_process(-1);
}

} // namespace tovrel
