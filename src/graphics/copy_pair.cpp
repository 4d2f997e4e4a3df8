/*
 * Prepares copying calls in two steps: copy_pages must succeed first, because clip_copy
 * dereferences the pages it found.
 */
#include "graphics/copy_pair.h"

#include "graphics/call_args.h"

namespace tovrel {

bool copy_pages(const SyscallArgs& call, std::string_view name, CopyPair& c) {
    Graphics& g = graphics_of(call);
    c.src_handle = int_arg(call, 1);
    c.dst_handle = int_arg(call, 6);
    c.src = page_arg(call, 1, name, "転送元ページが存在しません");
    if (!c.src) {
        return false;
    }
    c.dst = page_arg(call, 6, name, "転送先ページが存在しません");
    if (!c.dst) {
        return false;
    }
    // A missing alpha page is not an error and stays null for the callers to test.
    c.src_alpha = find_page(g.pages, c.src->alpha);
    c.dst_alpha = find_page(g.pages, c.dst->alpha);
    return true;
}

bool clip_copy(const SyscallArgs& call, CopyPair& c) {
    c.s = rect_arg(call, 2);
    c.d = {int_arg(call, 7), int_arg(call, 8), 0, 0};
    // clip_rect_pair returns true when nothing is left, hence the negation.
    return !clip_rect_pair(*c.src, c.s, *c.dst, c.d);
}

} // namespace tovrel
