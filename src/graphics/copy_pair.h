// The two pages of a copying call (source first, destination sixth) with
// their alpha pages and the rectangles of the copy.
#pragma once

#include "graphics/graphics.h"
#include "vm/syscall_table.h"

#include <string_view>

namespace tovrel {

struct CopyPair {
    int32_t src_handle = 0, dst_handle = 0;
    Page* src = nullptr;
    Page* dst = nullptr;
    Page* src_alpha = nullptr; // null when the page has none
    Page* dst_alpha = nullptr;
    Rect s; // arguments 2-5
    Rect d; // position from arguments 7-8
};

// Finds both pages or reports the missing one with the call's name.
bool copy_pages(const SyscallArgs& call, std::string_view name, CopyPair& c);
// Reads and clips the rectangles; false when nothing is left to copy.
bool clip_copy(const SyscallArgs& call, CopyPair& c);

} // namespace tovrel
