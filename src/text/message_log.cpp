/*
 * Stores the message log in a fixed byte array whose newest entry ends at the last byte. Each
 * entry is its text, a zero and its full length in two bytes, low byte first, so it can be walked
 * forward by the zeros and backward by the lengths. Appending shifts everything towards the front
 * and drops the oldest bytes, so an offset holds only until the next append. The page functions
 * find pages by walking between boundary records.
 */
#include "text/message_log.h"

#include <algorithm>
#include <cstring>

namespace tovrel {
namespace {

// Reads the length stored just before end; 0 means the unused front of the log or an end out of
// range.
int32_t length_before(const MessageLog& log, int32_t end) {
    if (end < 2 || end > kMessageLogBytes) {
        return 0;
    }
    return log.bytes[size_t(end - 2)] | log.bytes[size_t(end - 1)] << 8;
}

void append_entry(MessageLog& log, std::string_view prefix, std::string_view body) {
    // Three bytes for the zero and the length: the record w, stored with its backslash, takes 5.
    size_t length = prefix.size() + body.size() + 3;
    // Longer entries cannot happen (the pending text is cut to its slot).
    if (length > log.bytes.size()) {
        return;
    }
    uint8_t* data = log.bytes.data();
    std::memmove(data, data + length, log.bytes.size() - length);
    uint8_t* out = data + log.bytes.size() - length;
    // An empty view may have no data at all.
    std::copy(prefix.begin(), prefix.end(), out);
    std::copy(body.begin(), body.end(), out + prefix.size());
    out[length - 3] = 0;
    out[length - 2] = static_cast<uint8_t>(length);
    out[length - 1] = static_cast<uint8_t>(length >> 8);
}

// What makes a page worth stopping at: story text or a page wait, not other records.
bool is_text_or_page_wait(std::string_view entry) {
    return !entry.empty() && (entry[0] != '\\' || entry == "\\p");
}

int32_t as_offset(int32_t position) {
    return position == -1 ? kLogEnd : position;
}

} // namespace

void clear_log(MessageLog& log) {
    log.bytes.fill(0);
}

void append_text_entry(MessageLog& log, std::string_view text) {
    append_entry(log, {}, text);
}

void append_record_entry(MessageLog& log, std::string_view record) {
    append_entry(log, "\\", record);
}

std::string_view log_entry_at(const MessageLog& log, int32_t offset) {
    if (offset < 0 || offset >= kMessageLogBytes) {
        return {};
    }
    const auto* begin = reinterpret_cast<const char*>(log.bytes.data());
    const void* nul = std::memchr(begin + offset, 0, size_t(kMessageLogBytes - offset));
    if (!nul) {
        return {};
    }
    auto length = static_cast<const char*>(nul) - (begin + offset);
    // An entry whose length bytes would lie past the end is treated as empty.
    if (offset + length + 3 > kMessageLogBytes) {
        return {};
    }
    return {begin + offset, size_t(length)};
}

int32_t log_entry_after(const MessageLog& log, int32_t offset) {
    if (offset < 0 || offset >= kMessageLogBytes) {
        return kLogEnd;
    }
    std::string_view entry = log_entry_at(log, offset);
    // Even an empty entry moves on by 3, so a forward walk always ends.
    int32_t after = offset + static_cast<int32_t>(entry.size()) + 3;
    return after > kMessageLogBytes ? kLogEnd : after;
}

bool is_page_boundary(const MessageLog& log, int32_t offset, PageMode mode) {
    std::string_view entry = log_entry_at(log, offset);
    if (entry == "\\w") {
        return true;
    }
    // A newline is a boundary only right after a page wait, whose entry is 5 bytes long: two
    // characters and the three closing bytes.
    if (mode != PageMode::PageWait || entry != "\\n" || length_before(log, offset) != 5) {
        return false;
    }
    return log_entry_at(log, offset - 5) == "\\p";
}

int32_t last_page_start(const MessageLog& log, PageMode mode) {
    int32_t end = kLogEnd;
    for (;;) {
        int32_t length = length_before(log, end);
        // The unused front was reached, so the oldest page starts at the first entry although no
        // clear record precedes it.
        if (length == 0) {
            return end;
        }
        int32_t start = end - length;
        // The oldest entry may have lost its beginning to later appends, so nothing this close to
        // the front is taken as a start.
        if (start < 3) {
            return kLogEnd;
        }
        if (is_page_boundary(log, start, mode)) {
            return start;
        }
        end = start;
    }
}

int32_t prev_page(const MessageLog& log, int32_t position, PageMode mode) {
    int32_t p = as_offset(position);
    if (p < 0 || p > kMessageLogBytes) {
        return position;
    }
    bool passed = false;
    int32_t end = p;
    for (;;) {
        if (end < 3) {
            return position;
        }
        int32_t length = length_before(log, end);
        if (length == 0) {
            return end;
        }
        int32_t start = end - length;
        if (start < 3) {
            return position;
        }
        // From inside the log, a boundary counts only once text or a wait has been passed, so
        // clears with nothing between them make no empty page. From the end of the log the first
        // boundary counts at once.
        if (is_page_boundary(log, start, mode) && (passed || p == kLogEnd)) {
            return start;
        }
        passed = passed || is_text_or_page_wait(log_entry_at(log, start));
        end = start;
    }
}

int32_t next_page(const MessageLog& log, int32_t position, PageMode mode) {
    int32_t p = as_offset(position);
    if (p < 0 || p >= kMessageLogBytes || log_entry_after(log, p) >= kLogEnd) {
        return position;
    }
    int32_t at = log_entry_after(log, p);
    while (at < kLogEnd && !is_page_boundary(log, at, mode)) {
        at = log_entry_after(log, at);
    }
    // Tries each boundary in turn and returns the first with content before the next one: from the
    // first clear in "clear, A, clear, clear, B" the result is the third clear.
    while (at < kLogEnd) {
        int32_t boundary = at;
        at = log_entry_after(log, at);
        bool has_text = false;
        while (at < kLogEnd && !is_page_boundary(log, at, mode)) {
            has_text = has_text || is_text_or_page_wait(log_entry_at(log, at));
            at = log_entry_after(log, at);
        }
        if (has_text) {
            return boundary;
        }
    }
    return position;
}

int32_t page_count(const MessageLog& log, PageMode mode) {
    int32_t start = last_page_start(log, mode);
    if (start == kLogEnd) {
        return 0;
    }
    int32_t count = 1;
    // prev_page answers with the same offset at the oldest page, which ends the count.
    for (int32_t prev = prev_page(log, start, mode); prev != start;
         prev = prev_page(log, start, mode)) {
        start = prev;
        ++count;
    }
    return count;
}

} // namespace tovrel
