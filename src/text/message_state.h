// What a saved game keeps of the message window, and the window's state after
// a reset of the run state or a load.
#pragma once

#include "text/message_log.h"
#include "text/text.h"

#include <array>
#include <cstdint>
#include <string>

namespace tovrel {

// The log's 40000 bytes unchanged and the shown flag, as the save point left them.
struct MessageSnapshot {
    std::array<uint8_t, kMessageLogBytes> log{};
    int32_t shown = 0;
};

MessageSnapshot take_message_snapshot(const Text& t);
// The saved log replaces the current one; the window is left as after a load
// (hidden: the saved flag goes to the game's start event instead).
void restore_message_snapshot(Text& t, const MessageSnapshot& saved);

// After a load: the pending text and the glyph strip go, the window is hidden,
// the skip-top-newline flag and the log suspension end, no replay runs.
void reset_message_window(Text& t);
// A reset of the game state: the same, and the log and the line-voice table
// are emptied.
void reset_message_state(Text& t);

// The texts of the log's last page, one after another (what the window shows
// now, for the debug key that copies it).
std::string current_page_text(const Text& t);

} // namespace tovrel
