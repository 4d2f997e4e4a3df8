// The message window's state: the console pen, the pending text in its slots,
// the flags of the layout, the message log and the line-voice table, the
// replays running on script threads and the events waiting to be raised.
#pragma once

#include "text/font_context.h"
#include "text/line_voices.h"
#include "text/message_log.h"
#include "text/text_slots.h"
#include "vm/script_object.h"
#include "vm/value.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tovrel {

struct ScriptThread;

// The env's layout switches; the kinsoku sets are Shift-JIS.
struct MessageSettings {
    int32_t space_indent = 1;  // SPACEINDENT
    int32_t indent_offset = 0; // INDENTOFFSET
    int32_t name_popup = 1;    // NAMEPOPUP
    int32_t kinsoku_type = 0;  // KINSOKU_TYPE
    // WORDWRAP: lines of single-byte words break at blanks, not inside a word.
    bool word_wrap = false;
    std::string line_start_forbidden; // GYOUTOUKINSOKU
    std::string line_end_forbidden;   // GYOUMATUKINSOKU
};

struct MessageHooks {
    // Record v: the voice with its loop digit (the sound module's play_voice,
    // which then clears male-next and resets skip-next).
    std::function<void(std::string_view name, int32_t loop)> play_voice;
    // Debug mode: the window title names the script and line.
    std::function<void(std::string_view sjis_title)> show_title;
};

// Bits of the quotation marks that NAMEPOPUP folds away.
inline constexpr int32_t kOpensVoice = 1;
inline constexpr int32_t kClosesVoice = 2;
inline constexpr int32_t kParenthesesIndent = 4;

struct ReplayCursor {
    int32_t position = 0; // 0: no replay on the thread
    int32_t start = 0;
    bool nowait = false; // log_replay_nowait
};

struct PendingEvent {
    uint32_t hash;
    std::vector<Value> args; // holds its string references
};

struct MessageWindow {
    MessageWindow();
    ~MessageWindow();
    MessageWindow(const MessageWindow&) = delete;
    MessageWindow& operator=(const MessageWindow&) = delete;

    MessageSettings settings;
    MessageHooks hooks;
    FontContext console;
    bool shown = false;
    int32_t replaying = 0; // 1: a given page, -1: the last page
    int32_t log_suspension = 0;
    bool in_quote = false;
    bool first_line = false;
    std::string first_line_text; // at most 1023 bytes
    bool skip_top_newline = false;
    TextSlots slots;
    // The quotation bits of the pending text, kept until it is laid out.
    int32_t quote_flags = 0;
    // The pending text goes on from a line it did not fit on.
    bool continuing = false;
    // The show-text instruction whose text was logged last.
    CodePos logged;
    int32_t saved_x = 0, saved_y = 0; // record o, for record r
    // Debug mode: the text of the page since the last clear.
    std::string debug_page_text;

    MessageLog log;
    PageMode page_mode = PageMode::Clear;
    LineVoiceTable voices;
    bool page_wait_seen = false;
    std::unordered_map<const ScriptThread*, ReplayCursor> replays;

    std::vector<PendingEvent> events;
};

} // namespace tovrel
