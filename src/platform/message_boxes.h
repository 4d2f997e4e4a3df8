// The runtime's message boxes: captioned with the window title, text copied to
// the clipboard, the screen handed back to window mode before error boxes, and
// Cancel in the retry box ending the program.
#pragma once

#include "platform/platform.h"

#include <functional>
#include <string>
#include <string_view>

namespace tovrel {

struct MessageBoxes {
    explicit MessageBoxes(Platform& p) : platform(p) {}

    Platform& platform;
    std::string caption; // Shift-JIS, the window title
    // Runs before the error and retry boxes (leaves full screen).
    std::function<void()> before_screen_handoff;
    // Runs when the player cancels a retry box, before the process ends.
    std::function<void()> emergency_exit;
    // One-shot: the next box appends its text to the clipboard's text instead
    // of replacing it.
    bool append_to_clipboard = false;
    // Sees every box once it is answered (the run log): the box's kind or a
    // script box's icon, its text (Shift-JIS) and the answer.
    std::function<void(std::string_view kind, std::string_view text, BoxAnswer answer)> observe;
};

// The clipboard's text with the box text appended, at most this many bytes.
inline constexpr size_t kClipboardAppendLimit = 4096;

// Texts are Shift-JIS.
void show_error(MessageBoxes& boxes, std::string_view text);
void show_warning(MessageBoxes& boxes, std::string_view text);
void show_information(MessageBoxes& boxes, std::string_view text);
bool ask_question(MessageBoxes& boxes, std::string_view text);
// Returns when the player chose Retry; Cancel ends the program with exit code -1.
void show_retry(MessageBoxes& boxes, std::string_view text);
// A box of any icon and buttons, the text on the clipboard like the others.
BoxAnswer show_script_box(MessageBoxes& boxes, BoxIcon icon, BoxButtons buttons,
                          std::string_view text);
// An error box, then the end of the program with the given exit code.
[[noreturn]] void fail_fatal(MessageBoxes& boxes, std::string_view text, int exit_code);
// Memory could not be had: the "malloc" box, then exit code -1.
[[noreturn]] void fail_out_of_memory(MessageBoxes& boxes);

} // namespace tovrel
