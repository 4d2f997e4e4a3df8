/*
 * Builds pixel surfaces, keeps them in a registry and trims rectangles to their bounds.
 * create_page puts what allocate_page makes into the table. free_page is the one function here
 * that takes a page out again, and the bulk calls go through it so that alpha links to a freed
 * page are cleared as well. The clip functions touch no pixels; they only adjust rectangles in
 * place.
 */
#include "graphics/page.h"

#include "platform/message_boxes.h"

#include <cstring>

namespace tovrel {

namespace {

// Wide enough for any int32 width; a stride must still fit 32 bits.
uint64_t row_bytes_of(int32_t width, bool is8bit) {
    // Rounds up to a multiple of 4: width 5 takes 15 bytes and becomes 16 in 24-bit, and takes 5
    // and becomes 8 in 8-bit.
    uint64_t bytes = is8bit ? uint64_t(width) : uint64_t(width) * 3;
    return (bytes + 3) / 4 * 4;
}

} // namespace

uint32_t page_stride(int32_t width, bool is8bit) {
    return static_cast<uint32_t>(row_bytes_of(width, is8bit));
}

void write_grey_palette(Page& page) {
    for (int i = 0; i < 256; ++i) {
        page.palette[size_t(i) * 4 + 0] = static_cast<uint8_t>(i);
        page.palette[size_t(i) * 4 + 1] = static_cast<uint8_t>(i);
        page.palette[size_t(i) * 4 + 2] = static_cast<uint8_t>(i);
        page.palette[size_t(i) * 4 + 3] = 0;
    }
}

std::unique_ptr<Page> allocate_page(MessageBoxes& boxes, int32_t width, int32_t height, bool is8bit,
                                    bool clear) {
    auto page = std::make_unique<Page>();
    page->width = width;
    page->height = height;
    page->is8bit = is8bit;
    uint64_t row_bytes = row_bytes_of(width, is8bit);
    // 64 bytes of slack let vector loops read a whole register past the last
    // pixel of the last row.
    uint64_t size = (row_bytes * uint64_t(height) + 64 + 63) / 64 * 64;
    // Tested before the stride is narrowed below: the widest int32 width needs over 6 billion
    // bytes a row in 24-bit. The size is already a multiple of 64 to suit aligned_alloc; a 5 x 2
    // page in 24-bit has 32 bytes of rows and gets 128.
    if (row_bytes > UINT32_MAX || size > (uint64_t{1} << 40)) {
        fail_out_of_memory(boxes);
    }
    page->stride = static_cast<uint32_t>(row_bytes);
    page->pixels.reset(static_cast<uint8_t*>(std::aligned_alloc(64, size)));
    if (!page->pixels) {
        fail_out_of_memory(boxes);
    }
    if (clear) {
        std::memset(page->pixels.get(), 0, size);
    }
    if (is8bit) {
        write_grey_palette(*page);
    }
    return page;
}

int32_t create_page(PageRegistry& pages, MessageBoxes& boxes, int32_t width, int32_t height,
                    bool is8bit, bool persistent, bool clear) {
    std::unique_ptr<Page> page = allocate_page(boxes, width, height, is8bit, clear);
    page->persistent = persistent;
    return pages.table.add(std::move(page));
}

// An unknown handle gives 0, the same as a page that was freed.
int free_page(PageRegistry& pages, int32_t handle, bool force) {
    Page* page = pages.table.find(handle);
    if (!page) {
        return 0;
    }
    if (page->persistent && !force) {
        return 1;
    }
    // Removed before the walk, so the loop meets only the pages that remain.
    pages.table.remove(handle);
    for (int32_t other : pages.table.handles()) {
        Page* p = pages.table.find(other);
        if (p->alpha == handle) {
            p->alpha = 0;
            p->owns_alpha = false;
        }
    }
    return 0;
}

bool is_page(const PageRegistry& pages, int32_t value) {
    return pages.table.find(value) != nullptr;
}

Page* find_page(const PageRegistry& pages, int32_t page) {
    return pages.table.find(page);
}

void free_transient_pages(PageRegistry& pages) {
    for (int32_t h : pages.table.handles()) {
        // A persistent page stays, but free_page clears its alpha link if that alpha page was
        // transient.
        if (!pages.table.find(h)->persistent) {
            free_page(pages, h, true);
        }
    }
}

void make_pages_persistent(PageRegistry& pages) {
    for (int32_t h : pages.table.handles()) {
        pages.table.find(h)->persistent = true;
    }
}

void free_all_pages(PageRegistry& pages) {
    for (int32_t h : pages.table.handles()) {
        // Without force, free_page would keep the persistent pages.
        free_page(pages, h, true);
    }
}

// Cutting off a negative start also shortens the size: x -3 and width 10 become x 0 and width 7. A
// start past the far edge makes the size negative, which counts as empty.
bool clip_rect(const Page& page, Rect& r) {
    int64_t x = r.x, y = r.y, w = r.width, h = r.height;
    if (x < 0) {
        w += x;
        x = 0;
    }
    if (y < 0) {
        h += y;
        y = 0;
    }
    if (x + w > page.width) {
        w = page.width - x;
    }
    if (y + h > page.height) {
        h = page.height - y;
    }
    if (w <= 0 || h <= 0) {
        r = {};
        return true;
    }
    r = {int32_t(x), int32_t(y), int32_t(w), int32_t(h)};
    return false;
}

// The size comes from s alone; the width and height of d are overwritten, not read. Each cut at a
// left or top edge moves both starts, so pixels stay paired: source x -2, width 10 and target x 5
// become 0, 8 and 7.
bool clip_rect_pair(const Page& src, Rect& s, const Page& dst, Rect& d) {
    // 64-bit arithmetic: script rectangles may hold any int32 values.
    int64_t sx = s.x, sy = s.y, sw = s.width, sh = s.height, dx = d.x, dy = d.y;
    if (sx < 0) {
        dx -= sx;
        sw += sx;
        sx = 0;
    }
    if (sy < 0) {
        dy -= sy;
        sh += sy;
        sy = 0;
    }
    if (sx + sw > src.width) {
        sw = src.width - sx;
    }
    if (sy + sh > src.height) {
        sh = src.height - sy;
    }
    // sx grows by as much as sw shrinks, so the right edge of the source stays put and the limits
    // applied above still hold.
    if (dx < 0) {
        sx -= dx;
        sw += dx;
        dx = 0;
    }
    if (dy < 0) {
        sy -= dy;
        sh += dy;
        dy = 0;
    }
    if (dx + sw > dst.width) {
        sw = dst.width - dx;
    }
    if (dy + sh > dst.height) {
        sh = dst.height - dy;
    }
    if (sw <= 0 || sh <= 0) {
        s = {};
        d = {};
        return true;
    }
    // A positive size means both starts lie inside their pages, so the casts lose nothing.
    s = {int32_t(sx), int32_t(sy), int32_t(sw), int32_t(sh)};
    d = {int32_t(dx), int32_t(dy), int32_t(sw), int32_t(sh)};
    return false;
}

} // namespace tovrel
