#include "platform/message_boxes.h"

#include "base/cp932.h"

namespace tovrel {
namespace {

BoxAnswer show(MessageBoxes& boxes, BoxKind kind, std::string_view text) {
    if ((kind == BoxKind::Error || kind == BoxKind::ErrorRetry) && boxes.before_screen_handoff) {
        boxes.before_screen_handoff();
    }
    std::string utf8 = to_utf8_or_raw(text);
    boxes.platform.set_clipboard_text(utf8);
    return boxes.platform.message_box(kind, to_utf8_or_raw(boxes.caption), utf8);
}

} // namespace

void show_error(MessageBoxes& boxes, std::string_view text) {
    show(boxes, BoxKind::Error, text);
}

void show_warning(MessageBoxes& boxes, std::string_view text) {
    show(boxes, BoxKind::Warning, text);
}

void show_information(MessageBoxes& boxes, std::string_view text) {
    show(boxes, BoxKind::Information, text);
}

bool ask_question(MessageBoxes& boxes, std::string_view text) {
    return show(boxes, BoxKind::Question, text) == BoxAnswer::Yes;
}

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

void fail_out_of_memory(MessageBoxes& boxes) {
    if (boxes.before_screen_handoff) {
        boxes.before_screen_handoff();
    }
    boxes.platform.message_box(BoxKind::Error, "malloc",
                               "メモリ容量が不足しています。処理を中断します。");
    boxes.platform.exit_process(-1);
}

} // namespace tovrel
