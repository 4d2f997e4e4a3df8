// The four buffers that hold the message window's pending text: appending
// takes a free one, copies the old text and the new into it and frees the old.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tovrel {

inline constexpr size_t kSlotBytes = 1024;
inline constexpr int32_t kTextSlots = 4;

struct TextSlot {
    std::array<char, kSlotBytes> bytes{};
    size_t length = 0; // at most kSlotBytes - 1
    bool in_use = false;
};

struct TextSlots {
    std::array<TextSlot, kTextSlots> slots;
    int32_t pending = -1;   // the slot of the pending text; -1: none
    int32_t set_aside = -1; // pending text a request put aside; -1: none
};

bool has_pending(const TextSlots& s);
std::string_view pending_text(const TextSlots& s);
// Cut to the slot, on a character boundary. With every slot taken the text
// stays where it is and grows in place.
void append_pending(TextSlots& s, std::string_view text);
void set_pending(TextSlots& s, std::string_view text);
// The pending text becomes text, in its own slot.
void rewrite_pending(TextSlots& s, std::string_view text);
// The first n bytes go.
void drop_pending_front(TextSlots& s, size_t n);
// The slot is freed and the pending text forgotten.
void release_pending(TextSlots& s);

// Around a request the game handles (a save screen, say): the pending text
// is put aside with its slot, the request's own text is pending meanwhile,
// and afterwards the text put aside is pending again (what the request left
// pending goes). A load frees what was put aside instead.
void set_aside_pending(TextSlots& s);
void give_back_pending(TextSlots& s);
void free_set_aside(TextSlots& s);

} // namespace tovrel
