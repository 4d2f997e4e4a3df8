#include "platform/headless/headless_platform.h"

namespace tovrel {
namespace {

BoxAnswer default_answer(BoxKind kind) {
    switch (kind) {
    case BoxKind::ErrorRetry:
        return BoxAnswer::Cancel;
    case BoxKind::Question:
        return BoxAnswer::Yes;
    default:
        return BoxAnswer::Ok;
    }
}

bool offers(BoxKind kind, BoxAnswer answer) {
    switch (kind) {
    case BoxKind::ErrorRetry:
        return answer == BoxAnswer::Retry || answer == BoxAnswer::Cancel;
    case BoxKind::Question:
        return answer == BoxAnswer::Yes || answer == BoxAnswer::No;
    default:
        return answer == BoxAnswer::Ok;
    }
}

} // namespace

BoxAnswer HeadlessPlatform::message_box(BoxKind kind, std::string_view caption,
                                        std::string_view text) {
    BoxAnswer answer = default_answer(kind);
    if (!answers_.empty()) {
        if (offers(kind, answers_.front())) {
            answer = answers_.front();
        }
        answers_.pop_front();
    }
    boxes_.push_back({kind, std::string(caption), std::string(text), answer});
    if (log_) {
        std::fprintf(log_, "box %s [%.*s] %.*s -> %s\n", box_kind_name(kind),
                     static_cast<int>(caption.size()), caption.data(),
                     static_cast<int>(text.size()), text.data(), box_answer_name(answer));
        std::fflush(log_);
    }
    return answer;
}

} // namespace tovrel
