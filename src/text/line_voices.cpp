/*
 * Keeps the spoken passages in the order they were opened, with closing and naming aimed at the
 * last counted entry. A voice that arrives before its passage goes into the first uncounted entry,
 * which opening then takes over.
 */
#include "text/line_voices.h"

#include <algorithm>

namespace tovrel {
namespace {

void append_capped(std::string& field, std::string_view text) {
    // The inner min keeps the unsigned subtraction from wrapping: a field of 250 bytes has room
    // for 9 more, a full one for 0.
    size_t room = kVoiceNameBytes - 1 - std::min(field.size(), kVoiceNameBytes - 1);
    field.append(text.substr(0, room));
}

} // namespace

void clear_line_voices(LineVoiceTable& table) {
    table = LineVoiceTable{};
}

void open_line_voice(LineVoiceTable& table, int32_t y) {
    if (table.count >= kLineVoiceEntries) {
        return;
    }
    // The voice names are left as they are, since add_line_voice may have filled them already.
    LineVoice& e = table.entries[size_t(table.count++)];
    e.y = y;
    e.height = 0;
    e.open = true;
}

void close_line_voice(LineVoiceTable& table, int32_t y, int32_t pitch) {
    if (table.count == 0) {
        return;
    }
    LineVoice& e = table.entries[size_t(table.count - 1)];
    if (e.open) {
        e.height = y + pitch - e.y;
        e.open = false;
    }
}

void add_line_voice(LineVoiceTable& table, std::string_view name) {
    if (table.count >= kLineVoiceEntries) {
        return;
    }
    bool in_open = table.count > 0 && table.entries[size_t(table.count - 1)].open;
    LineVoice& e = table.entries[size_t(in_open ? table.count - 1 : table.count)];
    if (e.voice.empty()) {
        append_capped(e.voice, name);
    } else if (e.more_voices.empty()) {
        append_capped(e.more_voices, name);
    } else {
        append_capped(e.more_voices, ",");
        append_capped(e.more_voices, name);
    }
}

int32_t line_voice_count(const LineVoiceTable& table) {
    return table.count;
}

const LineVoice* line_voice_at(const LineVoiceTable& table, int32_t index) {
    // Checked against the capacity, not count, so an index past the last passage yields an
    // unopened entry.
    if (index < 0 || index >= kLineVoiceEntries) {
        return nullptr;
    }
    return &table.entries[size_t(index)];
}

} // namespace tovrel
