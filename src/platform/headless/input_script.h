// The headless backend's timed input: one event a line, delivered once the
// virtual clock has reached its time, and the list of answers for message
// boxes. docs/headless.md describes both formats.
#pragma once

#include "platform/platform.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tovrel {

// A control of a game controller in the script: pad (index), control
// (kPadControls order), pressed.
struct PadControl {
    int32_t pad = -1; // -1: not a controller line
    int32_t control = 0;
    bool pressed = false;
};

// The names of a controller's controls, in order: the face buttons by their
// usual labels (a bottom, b right, x left, y top), then the directions.
inline constexpr const char* kPadControls[] = {"a", "b", "x", "y", "up", "down", "left", "right"};

struct TimedEvent {
    uint64_t at_ms;
    PlatformEvent event;
    PadControl pad;
};

struct InputScript {
    std::vector<TimedEvent> events; // by time; events of one time in line order
    std::string error;              // "line N: ..." when the text was refused
};

// A refused text gives no events at all.
InputScript parse_input_script(std::string_view text);

struct AnswerList {
    std::vector<BoxAnswer> answers;
    std::string error;
};

// Words "ok", "cancel", "yes", "no", "retry" separated by blanks, commas or line
// ends; "#" starts a comment.
AnswerList parse_answer_list(std::string_view text);

} // namespace tovrel
