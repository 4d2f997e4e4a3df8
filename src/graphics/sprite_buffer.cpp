// The private buffer of a rotated or scaled sprite: rendered again only when
// its stamp was cleared.
#include "graphics/sprites.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tovrel {
namespace {

// Renders a rotated or scaled sprite into a page of its own, which covers a square around the
// sprite's position cut to the client area. render_sprite_buffer sizes the square from the half
// diagonal, reuses or replaces the page, fills it with a background and lets transform_copy map
// each buffer pixel back to the source. client_size supplies the cut: the scene's own size if both
// sides are positive, else the shell's front page, else the front page, else 9999. A buffer stamp
// of 0 is the request to render.
void client_size(Graphics& g, int32_t& w, int32_t& h) {
    w = g.scene.client_width;
    h = g.scene.client_height;
    if (w > 0 && h > 0) {
        return;
    }
    const Page* p = find_page(g.pages, g.shell_front_page);
    if (!p) {
        p = find_page(g.pages, g.front_page);
    }
    w = p ? p->width : 9999;
    h = p ? p->height : 9999;
}

// Nearest-neighbour rotate-and-scale of s into the square d (buffer
// coordinates, may start left of or above the buffer), as grp_modify_copy maps it.
void transform_copy(const Page& src, const Page* src_alpha, const Rect& s, Page& dst,
                    Page* dst_alpha, const Rect& d, double angle, double sx, double sy) {
    Rect sc = s;
    // Written so that NaN scales are refused as well.
    if (clip_rect(src, sc) || !(std::fabs(sx) >= 0.002) || !(std::fabs(sy) >= 0.002)) {
        return;
    }
    // Degrees become radians; an infinite or NaN angle counts as no rotation.
    double theta = std::isfinite(angle) ? -angle * 0.017453292519444445 : 0.0;
    // Source steps per destination pixel in 16.16 fixed point. At angle 0 and scale 2, h is 32768,
    // half a source pixel, so each source column is drawn twice.
    auto h = static_cast<int64_t>(std::cos(theta) * 65536.0 / sx);
    auto gg = static_cast<int64_t>(-std::sin(theta) * 65536.0 / sx);
    auto dd = static_cast<int64_t>(std::sin(theta) * 65536.0 / sy);
    auto c = static_cast<int64_t>(std::cos(theta) * 65536.0 / sy);
    // The centres come from the unclipped rectangles; taking them from sc would shift the picture
    // whenever the source is cut.
    int64_t scx = centre_x(s), scy = centre_y(s), dcx = centre_x(d), dcy = centre_y(d);
    int64_t left = int64_t{sc.x} << 16, right = int64_t{sc.x + sc.width} << 16;
    int64_t top = int64_t{sc.y} << 16, bottom = int64_t{sc.y + sc.height} << 16;
    int bpp = src.bytes_per_pixel();
    for (int32_t y = 0; y < dst.height; ++y) {
        uint8_t* out = dst.row(y);
        for (int32_t x = 0; x < dst.width; ++x) {
            int64_t u = (scx << 16) + h * (x - dcx) + gg * (y - dcy);
            int64_t v = (scy << 16) + dd * (x - dcx) + c * (y - dcy);
            // Pixels that map outside the source keep the fill the caller put there.
            if (u < left || u >= right || v < top || v >= bottom) {
                continue;
            }
            auto px = int32_t(u >> 16), py = int32_t(v >> 16);
            std::memcpy(out + size_t(x) * bpp, src.row(py) + size_t(px) * bpp, size_t(bpp));
            if (dst_alpha) {
                dst_alpha->row(y)[x] = src_alpha ? src_alpha->row(py)[px] : 0;
            }
        }
    }
}

} // namespace

void render_sprite_buffer(Graphics& g, Sprite& s, int32_t now) {
    // A hidden sprite keeps its stamp of 0, so the first call after it is shown does the work.
    if (s.buffer_stamp != 0 || !s.visible()) {
        return;
    }
    const Page* src = find_page(g.pages, s.source);
    if (!src) {
        return;
    }
    // The old area is invalidated while its page and size are still known; both may change below.
    if (s.buffer) {
        invalidate_page(g, s.buffer, {0, 0, s.buffer_width, s.buffer_height});
    }
    // A clock of 0 is stored as 1, since 0 would ask for another render. The stamp is set before
    // the early return for sprites outside the client, so those are not tried again until it is
    // cleared.
    s.buffer_stamp = now == 0 ? 1 : now;
    int32_t hw = s.width / 2, hh = s.height / 2;
    double r = std::sqrt(double(hw) * hw + double(hh) * hh);
    // Scales far beyond any screen are capped, so the sizes stay integers.
    auto extent = [r](float scale) {
        double v = r * std::fabs(static_cast<double>(scale));
        return static_cast<int64_t>(std::isfinite(v) ? std::min(v, 1e7) : 1e7) + 1;
    };
    int64_t a = extent(s.scale_y), b = extent(s.scale_x);
    // The side grows in steps of 100, so small scale changes can reuse the page. A 60 x 80 sprite
    // at scale 1 has r = 50 and extent 51, hence n = 2 and side 200. Half the side, 50 * n, is
    // larger than the extent.
    int64_t n = (std::max(a, b) + 50) / 50;
    int64_t side = 100 * n;
    int64_t cx = int64_t{s.x} - 50 * n, cy = int64_t{s.y} - 50 * n;
    int64_t bx = std::max<int64_t>(cx, 0), by = std::max<int64_t>(cy, 0);
    int32_t cw = 0, ch = 0;
    client_size(g, cw, ch);
    int64_t bw = std::min<int64_t>(cx + side, cw) - bx;
    int64_t bh = std::min<int64_t>(cy + side, ch) - by;
    if (bw <= 0 || bh <= 0) {
        return;
    }
    const Page* src_alpha = src->alpha ? find_page(g.pages, src->alpha) : nullptr;
    // An alpha page smaller than its picture would be read past its end, so it is ignored.
    if (src_alpha && (src_alpha->width < src->width || src_alpha->height < src->height)) {
        src_alpha = nullptr;
    }
    Page* buf = find_page(g.pages, s.buffer);
    if (!buf || buf->width != bw || buf->height != bh || buf->is8bit != src->is8bit ||
        (src_alpha != nullptr) != (buf->alpha != 0)) {
        if (buf) {
            // The alpha handle is stored in the buffer page and must be read before that page is
            // freed.
            if (buf->alpha) {
                free_page(g.pages, buf->alpha, true);
            }
            free_page(g.pages, s.buffer, true);
        }
        s.buffer =
            create_page(g.pages, g.boxes, int32_t(bw), int32_t(bh), src->is8bit, false, false);
        buf = find_page(g.pages, s.buffer);
        // Eight-bit pixels are copied as raw palette indexes, so the buffer needs the source's
        // palette.
        if (src->is8bit) {
            buf->palette = src->palette;
        }
        if (src_alpha) {
            buf->alpha =
                create_page(g.pages, g.boxes, int32_t(bw), int32_t(bh), true, false, false);
            buf->owns_alpha = true;
        }
    }
    s.buffer_x = int32_t(bx);
    s.buffer_y = int32_t(by);
    s.buffer_width = int32_t(bw);
    s.buffer_height = int32_t(bh);
    Page* buf_alpha = buf->alpha ? find_page(g.pages, buf->alpha) : nullptr;
    if (buf_alpha) {
        // transform_copy writes alpha just where the source lands, so the corners around the
        // turned picture stay 255.
        std::memset(buf_alpha->pixels.get(), 255, size_t(buf_alpha->stride) * buf_alpha->height);
    }
    const uint8_t* first = src->row(0);
    int bpp = src->bytes_per_pixel();
    for (int32_t y = 0; y < buf->height; ++y) {
        uint8_t* out = buf->row(y);
        for (int32_t x = 0; x < buf->width; ++x) {
            std::memcpy(out + size_t(x) * bpp, first, size_t(bpp));
        }
    }
    buf->drawmode = src->drawmode;
    // The square in buffer coordinates. With s.x = 30 and n = 2, cx is -70 and bx is 0, so it
    // starts at -70 and the rotation centre stays at 30.
    Rect square{int32_t(cx - bx), int32_t(cy - by), int32_t(side), int32_t(side)};
    transform_copy(*src, src_alpha, {s.source_x, s.source_y, s.width, s.height}, *buf, buf_alpha,
                   square, static_cast<double>(s.angle), static_cast<double>(s.scale_x),
                   static_cast<double>(s.scale_y));
    invalidate_page(g, s.buffer, {0, 0, s.buffer_width, s.buffer_height});
}

} // namespace tovrel
