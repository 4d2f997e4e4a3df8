/*
 * Copies the message log out for a save and back for a load, resets the window's passing state and
 * joins the text of the last page. Both the load and the full reset go through
 * reset_message_window, which itself leaves the log and the line voices alone.
 */
#include "text/message_state.h"

namespace tovrel {

MessageSnapshot take_message_snapshot(const Text& t) {
    MessageSnapshot s;
    s.log = t.window.log.bytes;
    s.shown = t.window.shown ? 1 : 0;
    return s;
}

void restore_message_snapshot(Text& t, const MessageSnapshot& saved) {
    reset_message_window(t);
    t.window.log.bytes = saved.log;
}

void reset_message_window(Text& t) {
    MessageWindow& w = t.window;
    release_pending(w.slots);
    free_set_aside(w.slots);
    t.strip.reset();
    t.line_extent.reset();
    w.shown = false;
    w.skip_top_newline = false;
    w.log_suspension = 0;
    w.replaying = 0;
    w.replays.clear();
    w.quote_flags = 0;
    w.continuing = false;
    w.logged = {};
    // Events dropped unraised still own their arguments, so the references are released before the
    // list is emptied.
    for (PendingEvent& e : w.events) {
        for (Value& v : e.args) {
            release(v);
        }
    }
    w.events.clear();
}

void reset_message_state(Text& t) {
    reset_message_window(t);
    clear_log(t.window.log);
    // Its passages were those of a page of the game that ended.
    clear_line_voices(t.window.voices);
}

std::string current_page_text(const Text& t) {
    const MessageLog& log = t.window.log;
    std::string text;
    for (int32_t at = last_page_start(log, PageMode::Clear); at >= 0 && at < kLogEnd;
         at = log_entry_after(log, at)) {
        std::string_view entry = log_entry_at(log, at);
        if (entry.empty()) {
            break;
        }
        // Control records begin with a backslash and are left out, so the joined text has no line
        // breaks from newline records.
        if (entry[0] != '\\') {
            text += entry;
        }
    }
    return text;
}

} // namespace tovrel
