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

namespace tovrel {

const char* event_kind_name(EventKind kind) {
    switch (kind) {
    case EventKind::KeyDown:
        return "key down";
    case EventKind::KeyUp:
        return "key up";
    case EventKind::MouseDown:
        return "mouse down";
    case EventKind::MouseUp:
        return "mouse up";
    case EventKind::MouseMove:
        return "move";
    case EventKind::Wheel:
        return "wheel";
    case EventKind::FocusGained:
        return "focus in";
    case EventKind::FocusLost:
        return "focus out";
    case EventKind::Close:
        return "close";
    case EventKind::DropFile:
        return "drop";
    case EventKind::TextInput:
        return "text";
    }
    return "?";
}

} // namespace tovrel
