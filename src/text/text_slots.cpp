/*
 * Keeps the pending text in one of a small pool of fixed buffers, found by its index in TextSlots.
 * Appending joins old and new text in a free slot, clears the old slot and moves the index. A
 * request can park that index in set_aside; the parked slot stays in use, so appends made
 * meanwhile cannot take it.
 */
#include "text/text_slots.h"

#include "base/sjis.h"

#include <algorithm>
#include <cstring>

namespace tovrel {
namespace {

// The longest prefix of text that fits in room bytes without splitting a character.
size_t fitting(std::string_view text, size_t room) {
    // Stops before a character that would straddle the end: with 3 bytes of room and two
    // double-byte characters, only the first 2 bytes go in.
    size_t n = 0;
    while (n < text.size() && n + sjis::char_length(text, n) <= room) {
        n += sjis::char_length(text, n);
    }
    return n;
}

int32_t free_slot(const TextSlots& s) {
    for (int32_t k = 0; k < kTextSlots; ++k) {
        if (!s.slots[size_t(k)].in_use) {
            return k;
        }
    }
    return -1;
}

} // namespace

bool has_pending(const TextSlots& s) {
    return s.pending >= 0;
}

std::string_view pending_text(const TextSlots& s) {
    if (s.pending < 0) {
        return {};
    }
    const TextSlot& slot = s.slots[size_t(s.pending)];
    return {slot.bytes.data(), slot.length};
}

void append_pending(TextSlots& s, std::string_view text) {
    int32_t to = free_slot(s);
    if (to < 0) {
        to = s.pending;
    }
    // With nothing pending and no free slot there is nowhere to write, so the text is dropped.
    if (to < 0) {
        return;
    }
    TextSlot& out = s.slots[size_t(to)];
    if (to != s.pending) {
        std::string_view old = pending_text(s);
        std::copy(old.begin(), old.end(), out.bytes.data());
        out.length = old.size();
        out.in_use = true;
        if (s.pending >= 0) {
            s.slots[size_t(s.pending)] = TextSlot{};
        }
        s.pending = to;
    }
    // One byte stays back for the closing NUL: with 1000 bytes already there, at most 23 more fit.
    size_t n = fitting(text, kSlotBytes - 1 - out.length);
    std::copy_n(text.begin(), n, out.bytes.data() + out.length);
    out.length += n;
    out.bytes[out.length] = 0;
}

// text must not point into the pending slot, which is cleared before the copy.
void set_pending(TextSlots& s, std::string_view text) {
    release_pending(s);
    append_pending(s, text);
}

void rewrite_pending(TextSlots& s, std::string_view text) {
    if (s.pending < 0) {
        return;
    }
    TextSlot& slot = s.slots[size_t(s.pending)];
    size_t n = fitting(text, kSlotBytes - 1);
    if (n != 0) {
        // memmove, because text may be a view of this same slot.
        std::memmove(slot.bytes.data(), text.data(), n);
    }
    slot.length = n;
    slot.bytes[n] = 0;
}

void drop_pending_front(TextSlots& s, size_t n) {
    if (s.pending < 0) {
        return;
    }
    TextSlot& slot = s.slots[size_t(s.pending)];
    n = std::min(n, slot.length);
    std::memmove(slot.bytes.data(), slot.bytes.data() + n, slot.length - n);
    slot.length -= n;
    slot.bytes[slot.length] = 0;
}

void release_pending(TextSlots& s) {
    if (s.pending >= 0) {
        s.slots[size_t(s.pending)] = TextSlot{};
        s.pending = -1;
    }
}

// An older text still set aside is freed first; otherwise its slot would stay in use with no index
// leading to it.
void set_aside_pending(TextSlots& s) {
    free_set_aside(s);
    s.set_aside = s.pending;
    s.pending = -1;
}

void give_back_pending(TextSlots& s) {
    release_pending(s);
    s.pending = s.set_aside;
    s.set_aside = -1;
}

void free_set_aside(TextSlots& s) {
    if (s.set_aside >= 0) {
        s.slots[size_t(s.set_aside)] = TextSlot{};
        s.set_aside = -1;
    }
}

} // namespace tovrel
