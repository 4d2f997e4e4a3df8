/*
 * Holds the behaviour that backends share or inherit: names for the box enums, the way the process
 * ends, and defaults for optional desktop services. The defaults build on other calls where they
 * can, such as script_box on message_box, screen_mode on desktop_area and open_url on
 * start_program. A backend that overrides the lower call therefore changes the higher one as well.
 */
#include "platform/platform.h"

#include "platform/desktop_wallpaper.h"
#include "platform/process.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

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
    // Reached only by a value outside the enumerators.
    return "?";
}

bool Platform::set_wallpaper(const std::string& path, int32_t style) {
    return set_desktop_wallpaper(path, style);
}

// The size is the desktop area's extent, so an area from 0, 0 to 1920, 1080 gives 1920 x 1080. An
// area spanning several screens counts as one.
DisplayMode Platform::screen_mode() {
    DesktopArea a = desktop_area();
    return {a.right - a.left, a.bottom - a.top, 32, 0};
}

// The order matters: the runtime's at_exit work runs while the backend is still whole, then the
// backend's before_exit, then the C streams are flushed. std::exit runs atexit handlers and static
// destructors but does not unwind the stack, so destructors of the callers' local objects do not
// run.
void Platform::exit_process(int code) {
    if (at_exit) {
        at_exit();
    }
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

// These names reach the message box observer as the kind of a script box, where box_kind_name
// serves the others; "warning", "question" and "error" occur in both sets.
const char* box_icon_name(BoxIcon icon) {
    switch (icon) {
    case BoxIcon::None:
        return "plain";
    case BoxIcon::Warning:
        return "warning";
    case BoxIcon::Question:
        return "question";
    case BoxIcon::Error:
        return "error";
    }
    return "?";
}

const char* box_buttons_name(BoxButtons buttons) {
    switch (buttons) {
    case BoxButtons::Ok:
        return "ok";
    case BoxButtons::OkCancel:
        return "ok-cancel";
    case BoxButtons::YesNo:
        return "yes-no";
    case BoxButtons::RetryCancel:
        return "retry-cancel";
    }
    return "?";
}

// Maps a free choice of icon and buttons onto the five fixed kinds. The icon counts only for a
// lone OK button, where None and Question both become Information; with the other button sets the
// buttons alone decide.
BoxAnswer Platform::script_box(BoxIcon icon, BoxButtons buttons, std::string_view caption,
                               std::string_view text) {
    switch (buttons) {
    case BoxButtons::Ok:
        return message_box(icon == BoxIcon::Error     ? BoxKind::Error
                           : icon == BoxIcon::Warning ? BoxKind::Warning
                                                      : BoxKind::Information,
                           caption, text);
    case BoxButtons::OkCancel:
        // The question box answers Yes or No, so Yes is turned into Ok and anything else into
        // Cancel, the answers a caller of an OK/Cancel box expects.
        return message_box(BoxKind::Question, caption, text) == BoxAnswer::Yes ? BoxAnswer::Ok
                                                                               : BoxAnswer::Cancel;
    case BoxButtons::YesNo:
        return message_box(BoxKind::Question, caption, text);
    case BoxButtons::RetryCancel:
        return message_box(BoxKind::ErrorRetry, caption, text);
    }
    return BoxAnswer::Cancel;
}

// With no dialog to show, it acts as if the player had pressed OK without typing.
std::string Platform::input_string(std::string_view, std::string_view, std::string_view initial) {
    return std::string(initial);
}

// Reports Failed rather than Cancelled, so a caller can tell a missing dialog from a player who
// backed out.
SaveDialogResult Platform::save_file_dialog(const SaveDialogRequest&) {
    return {DialogOutcome::Failed, {}};
}

bool Platform::start_program(const std::vector<std::string>& argv, const std::string& folder) {
    return spawn_detached(argv, folder);
}

bool Platform::open_url(std::string_view url) {
    // The address is one argument of its own, so spaces or shell characters in it are not split or
    // interpreted by a shell.
    return start_program({"xdg-open", std::string(url)}, {});
}

// A variable that is set but names no existing directory does not end the search: a stale
// XDG_DESKTOP_DIR still falls through to Desktop under HOME. Through ec, a path that cannot be
// examined counts as missing instead of throwing.
std::optional<std::string> Platform::desktop_folder() {
    std::error_code ec;
    if (const char* xdg = std::getenv("XDG_DESKTOP_DIR"); xdg && *xdg) {
        if (std::filesystem::is_directory(xdg, ec)) {
            return std::string(xdg);
        }
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        std::filesystem::path desktop = std::filesystem::path(home) / "Desktop";
        if (std::filesystem::is_directory(desktop, ec)) {
            return desktop.string();
        }
    }
    return std::nullopt;
}

} // namespace tovrel
