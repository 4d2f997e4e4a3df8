// The line-voice table: the spoken passages of the page in the message
// window, each with its pen y, height and voice names, for the backlog to
// play a clicked line's voice again.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tovrel {

inline constexpr int32_t kLineVoiceEntries = 20;
// The voice fields hold up to 259 bytes.
inline constexpr size_t kVoiceNameBytes = 260;

struct LineVoice {
    int32_t y = 0;
    int32_t height = 0; // 0 while open
    bool open = false;
    std::string voice;       // the first voice of the passage
    std::string more_voices; // the further ones, separated by ","
};

struct LineVoiceTable {
    std::array<LineVoice, kLineVoiceEntries> entries;
    int32_t count = 0;
};

void clear_line_voices(LineVoiceTable& table);
// A passage begins at pen y (nothing when the table is full).
void open_line_voice(LineVoiceTable& table, int32_t y);
// The open passage ends: its height is y + pitch minus its y.
void close_line_voice(LineVoiceTable& table, int32_t y, int32_t pitch);
// A voice of the log: to the open passage, else to the next one to open.
void add_line_voice(LineVoiceTable& table, std::string_view name);

// The queries of a sound module or the backlog; null outside 0..19.
int32_t line_voice_count(const LineVoiceTable& table);
const LineVoice* line_voice_at(const LineVoiceTable& table, int32_t index);

} // namespace tovrel
