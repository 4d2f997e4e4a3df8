// The message log: 40000 bytes of entries stored back to back up to the end
// of the array, each a text or a backslash and a control record, a NUL and a
// 16-bit length, so that it can be walked back from the end.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tovrel {

inline constexpr int32_t kMessageLogBytes = 40000;
// What a script passes for the end of the log.
inline constexpr int32_t kLogEnd = kMessageLogBytes;

struct MessageLog {
    std::array<uint8_t, kMessageLogBytes> bytes{};
};

// Where backlog pages start: at clear records only, or also at a newline
// record right after a page-wait record.
enum class PageMode { Clear, PageWait };

void clear_log(MessageLog& log);
void append_text_entry(MessageLog& log, std::string_view text);
void append_record_entry(MessageLog& log, std::string_view record);

// The string of the entry at offset (text, or "\" and the record); empty when
// the offset holds no whole entry.
std::string_view log_entry_at(const MessageLog& log, int32_t offset);
// The offset after the entry at offset, or kLogEnd when none fits.
int32_t log_entry_after(const MessageLog& log, int32_t offset);
bool is_page_boundary(const MessageLog& log, int32_t offset, PageMode mode);

// -1 stands for the end in every walk.
int32_t last_page_start(const MessageLog& log, PageMode mode);
int32_t prev_page(const MessageLog& log, int32_t position, PageMode mode);
int32_t next_page(const MessageLog& log, int32_t position, PageMode mode);
int32_t page_count(const MessageLog& log, PageMode mode);

} // namespace tovrel
