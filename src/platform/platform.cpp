#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>

namespace tovrel {

const char* box_kind_name(BoxKind kind) {
    switch (kind) {
    case BoxKind::ErrorRetry:
        return "retry";
    case BoxKind::Error:
        return "error";
    case BoxKind::Warning:
        return "warning";
    case BoxKind::Information:
        return "information";
    case BoxKind::Question:
        return "question";
    }
    return "?";
}

void Platform::exit_process(int code) {
    before_exit();
    std::fflush(nullptr);
    std::exit(code);
}

const char* box_answer_name(BoxAnswer answer) {
    switch (answer) {
    case BoxAnswer::Ok:
        return "ok";
    case BoxAnswer::Cancel:
        return "cancel";
    case BoxAnswer::Retry:
        return "retry";
    case BoxAnswer::Yes:
        return "yes";
    case BoxAnswer::No:
        return "no";
    }
    return "?";
}

} // namespace tovrel
