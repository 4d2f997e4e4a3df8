// Pages: 24-bit blue-green-red or 8-bit palette surfaces with rows top-down,
// each row a multiple of 4 bytes, and the registry that gives out their handles.
#pragma once

#include "base/handle_table.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace tovrel {

struct Rect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const Rect&) const = default;
};

// The centre of a rectangle in integer halves, wide enough for any script rectangle.
inline int64_t centre_x(const Rect& r) {
    return int64_t{r.x} + r.width / 2;
}
inline int64_t centre_y(const Rect& r) {
    return int64_t{r.y} + r.height / 2;
}

struct AlignedFree {
    void operator()(uint8_t* p) const { std::free(p); }
};
using PixelMemory = std::unique_ptr<uint8_t[], AlignedFree>;

struct Page {
    int32_t width = 0;
    int32_t height = 0;
    uint32_t stride = 0;
    bool persistent = false;
    bool is8bit = false;
    bool owns_alpha = false;
    int32_t drawmode = 0; // 0 normal, 1 additive when a sprite draws it
    int32_t alpha = 0;    // the attached 8-bit transparency page, or 0
    // Colour table of 8-bit pages: blue, green, red, 0 per entry.
    std::array<uint8_t, 1024> palette{};
    PixelMemory pixels;

    uint8_t* row(int32_t y) { return pixels.get() + size_t(y) * stride; }
    const uint8_t* row(int32_t y) const { return pixels.get() + size_t(y) * stride; }
    int32_t bytes_per_pixel() const { return is8bit ? 1 : 3; }
};

constexpr int32_t kPageHandleBase = 0x01000000;

struct PageRegistry {
    HandleTable<Page> table{kPageHandleBase};
};

struct MessageBoxes;

uint32_t page_stride(int32_t width, bool is8bit);

// Width and height must be positive. A failed allocation ends the program
// with the "malloc" box. allocate_page makes a page outside the registry.
std::unique_ptr<Page> allocate_page(MessageBoxes& boxes, int32_t width, int32_t height, bool is8bit,
                                    bool clear);
int32_t create_page(PageRegistry& pages, MessageBoxes& boxes, int32_t width, int32_t height,
                    bool is8bit, bool persistent, bool clear);
// 1 when the page is persistent and kept, 0 when freed. Pages that borrowed
// the freed page as their alpha page lose it, so none keeps a stale handle.
int free_page(PageRegistry& pages, int32_t page, bool force);
bool is_page(const PageRegistry& pages, int32_t value);
Page* find_page(const PageRegistry& pages, int32_t page);
void free_transient_pages(PageRegistry& pages);
void make_pages_persistent(PageRegistry& pages);
void free_all_pages(PageRegistry& pages);

// Both give true when nothing is left; the rectangles are then all zero.
bool clip_rect(const Page& page, Rect& r);
bool clip_rect_pair(const Page& src, Rect& s, const Page& dst, Rect& d);

void write_grey_palette(Page& page);

} // namespace tovrel
