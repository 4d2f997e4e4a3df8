/*
 * Maps the front page to the window and collects the window rectangles that need repainting.
 * set_view stores the view and zoom, derives the zoomed values from them and builds a scaled page
 * when either zoom differs from 1000; present_rect then refreshes that page from the front page
 * and queues the matching window rectangle. view_front_changed resets the view when the page size
 * changes. The state lives in the scene's ViewState, which the coordinate conversions read too, so
 * they depend on an earlier set_view.
 */
#include "graphics/view.h"

#include "graphics/scaler.h"

#include <algorithm>
#include <cstdint>

namespace tovrel {
namespace {

// Zoom is in thousandths. The product is formed in 64 bits and the division drops the fraction
// towards zero: 333 at 1500 gives 499.
int32_t scale(int64_t v, int32_t zoom) {
    return static_cast<int32_t>(v * zoom / 1000);
}

void release_scaled_page(Graphics& g) {
    if (g.scene.view.scaled_page) {
        free_page(g.pages, g.scene.view.scaled_page, true);
        g.scene.view.scaled_page = 0;
    }
}

// Beyond this many pending rectangles one bounding rectangle is repainted.
constexpr size_t kMaxWindowRects = 256;

void add_window_rect(ViewState& v, const Rect& r) {
    if (r.width <= 0 || r.height <= 0) {
        return;
    }
    v.window_dirty.push_back(r);
    if (v.window_dirty.size() <= kMaxWindowRects) {
        return;
    }
    // The 257th rectangle brings the list here. The edges are kept in 64 bits because x plus width
    // can pass the int32_t range.
    int64_t x0 = r.x, y0 = r.y, x1 = int64_t{r.x} + r.width, y1 = int64_t{r.y} + r.height;
    for (const Rect& d : v.window_dirty) {
        x0 = std::min<int64_t>(x0, d.x);
        y0 = std::min<int64_t>(y0, d.y);
        x1 = std::max<int64_t>(x1, int64_t{d.x} + d.width);
        y1 = std::max<int64_t>(y1, int64_t{d.y} + d.height);
    }
    auto clamp = [](int64_t q) {
        return static_cast<int32_t>(std::clamp<int64_t>(q, INT32_MIN, INT32_MAX));
    };
    v.window_dirty.assign(1, Rect{clamp(x0), clamp(y0), clamp(x1 - x0), clamp(y1 - y0)});
}

} // namespace

// present_rect tests only this flag before it applies the offsets, so it must be refreshed after
// any of the four changes.
void update_bordered(ViewState& v) {
    v.bordered =
        v.script_offset_x + v.mode_offset_x != 0 || v.script_offset_y + v.mode_offset_y != 0;
}

void invalidate_window(Graphics& g) {
    ViewState& v = g.scene.view;
    v.window_dirty.clear();
    add_window_rect(v, {0, 0, 99999, 99999});
}

void present_rect(Graphics& g, std::optional<Rect> r) {
    ViewState& v = g.scene.view;
    const Page* front = find_page(g.pages, g.front_page);
    if (!front) {
        return;
    }
    Rect s = r.value_or(Rect{0, 0, front->width, front->height});
    Rect w;
    if (Page* scaled = find_page(g.pages, v.scaled_page)) {
        // Bilinear scaling blends neighbouring pixels, so the source grows by one on each side;
        // the target grows too, to cover what scale cuts off. At zoom 1500, x 10 and width 5 give
        // 14 and 9, which covers the exact span 15 to 22.5.
        Rect grown{s.x - 1, s.y - 1, s.width + 2, s.height + 2};
        Rect d{scale(s.x, v.zoom_x) - 1, scale(s.y, v.zoom_y) - 1, scale(s.width, v.zoom_x) + 2,
               scale(s.height, v.zoom_y) + 2};
        scale_bilinear(g, *front, grown, *scaled, d, v.zoom_x / 1000.0, v.zoom_y / 1000.0);
        w = {d.x + v.zoomed_x, d.y + v.zoomed_y, d.width, d.height};
    } else {
        w = {s.x - v.view_x, s.y - v.view_y, s.width, s.height};
    }
    w.y -= v.menu_shift;
    if (v.bordered) {
        w.x -= v.script_offset_x + v.mode_offset_x;
        w.y -= v.script_offset_y + v.mode_offset_y;
    }
    add_window_rect(v, w);
}

void set_view(Graphics& g, int32_t vx, int32_t vy, int32_t w, int32_t h, int32_t zx, int32_t zy) {
    ViewState& v = g.scene.view;
    if (!find_page(g.pages, g.front_page)) {
        return;
    }
    v.view_x = vx;
    v.view_y = vy;
    v.view_width = w;
    v.view_height = h;
    // Despite its name this is a far edge on the page: vx 100 and w 320 give 420, and
    // visible_page_rect takes the 100 off again.
    v.painted_width = vx >= 0 ? w + vx : w;
    v.painted_height = vy >= 0 ? h + vy : h;
    if (zx != -1) {
        v.zoom_x = zx;
    }
    if (zy != -1) {
        v.zoom_y = zy;
    }
    release_scaled_page(g);
    v.zoomed_x = scale(-int64_t{vx}, v.zoom_x);
    v.zoomed_y = scale(-int64_t{vy}, v.zoom_y);
    v.displayed_width = scale(w, v.zoom_x);
    v.displayed_height = scale(h, v.zoom_y);
    if (v.zoom_x != 1000 || v.zoom_x != v.zoom_y) {
        // With a positive vx the scaled page also holds the part left of the view: vx 100, w 320
        // and zoom 2000 give zoomed_x -200, displayed_width 640 and sw 840.
        int32_t sw = v.displayed_width + std::max(-v.zoomed_x, 0);
        int32_t sh = v.displayed_height + std::max(-v.zoomed_y, 0);
        if (sw > 0 && sh > 0) {
            v.scaled_page = create_page(g.pages, g.boxes, sw, sh, false, true, true);
        }
    }
    present_rect(g, std::nullopt);
}

void view_front_changed(Graphics& g, const Page* current) {
    ViewState& v = g.scene.view;
    if (!current) {
        release_scaled_page(g);
        v.page_width = v.page_height = 0;
        invalidate_window(g);
        return;
    }
    if (current->width == v.page_width && current->height == v.page_height) {
        return;
    }
    v.page_width = current->width;
    v.page_height = current->height;
    v.script_offset_x = v.script_offset_y = 0;
    // Must come before set_view, whose call of present_rect reads the flag.
    update_bordered(v);
    set_view(g, 0, 0, current->width, current->height, 1000, 1000);
    invalidate_window(g);
}

int32_t page_to_window_x(const ViewState& v, int32_t px) {
    return scale(px, v.zoom_x) + v.zoomed_x - (v.script_offset_x + v.mode_offset_x);
}

int32_t page_to_window_y(const ViewState& v, int32_t py) {
    return scale(py, v.zoom_y) + v.zoomed_y - (v.script_offset_y + v.mode_offset_y);
}

// Reverses page_to_window_x, but both divisions drop fractions: at zoom 1500 without offsets, page
// 3 becomes window 4 and comes back as 2.
int32_t window_to_page_x(const ViewState& v, int32_t wx) {
    if (v.zoom_x == 0) {
        return 0;
    }
    return static_cast<int32_t>((int64_t{wx} + v.script_offset_x + v.mode_offset_x - v.zoomed_x) *
                                1000 / v.zoom_x);
}

int32_t window_to_page_y(const ViewState& v, int32_t wy) {
    if (v.zoom_y == 0) {
        return 0;
    }
    return static_cast<int32_t>((int64_t{wy} + v.script_offset_y + v.mode_offset_y - v.zoomed_y) *
                                1000 / v.zoom_y);
}

bool window_point_in_picture(const ViewState& v, int32_t wx, int32_t wy) {
    int64_t x = int64_t{wx} + v.script_offset_x + v.mode_offset_x;
    int64_t y = int64_t{wy} + v.script_offset_y + v.mode_offset_y;
    return x >= 0 && y >= 0 && x <= v.displayed_width && y <= v.displayed_height;
}

Rect visible_page_rect(const ViewState& v) {
    int32_t x = std::max(v.view_x, 0), y = std::max(v.view_y, 0);
    return {x, y, v.painted_width - x, v.painted_height - y};
}

} // namespace tovrel
