/*
 * Keeps the sprites of a scene in a doubly linked stack and paints them into cells of their target
 * pages. The handle table holds the records, while the links, the buffer pages and the reference
 * to the target's redraw grid are kept separately, so creation and destruction must deal with all
 * of them. Changes are passed on through invalidate_page. Painting walks the stack upwards, finds
 * the page and rectangle for each sprite that is shown, cuts it to the cell and picks a copy or
 * blend by page type, alpha and transparency.
 */
#include "graphics/sprites.h"

#include "graphics/raster_kernels.h"
#include "graphics/redraw.h"

#include <algorithm>
#include <cmath>

namespace tovrel {
namespace {

// Joins the two neighbours, with the scene's top or bottom standing in for a missing one. The
// sprite must be linked: for one with both links null this would empty the whole list.
void unlink(Scene& sc, Sprite& s) {
    (s.above ? s.above->below : sc.top) = s.below;
    (s.below ? s.below->above : sc.bottom) = s.above;
    s.above = s.below = nullptr;
}

// Links s directly above b (b null: at the bottom).
void link_above(Scene& sc, Sprite& s, Sprite* b) {
    s.below = b;
    // The upper neighbour has to be read before the lines below overwrite b->above or the scene's
    // bottom.
    s.above = b ? b->above : sc.bottom;
    (s.above ? s.above->below : sc.top) = &s;
    (b ? b->above : sc.bottom) = &s;
}

void free_buffer(Graphics& g, Sprite& s) {
    if (s.buffer == 0) {
        return;
    }
    // The alpha page goes first, because its number is stored in the buffer page that is freed
    // next.
    if (Page* b = find_page(g.pages, s.buffer); b && b->alpha) {
        free_page(g.pages, b->alpha, true);
    }
    free_page(g.pages, s.buffer, true);
    s.buffer = 0;
    s.buffer_width = s.buffer_height = 0;
}

void destroy(Graphics& g, Sprite& s) {
    unlink(g.scene, s);
    drop_grid_reference(g, s.target);
    free_buffer(g, s);
    // Removal comes last, since the steps above still read the record. The caller must not use s
    // afterwards.
    g.scene.sprites.remove(s.handle);
}

} // namespace

Sprite* find_sprite(Graphics& g, int32_t handle) {
    return g.scene.sprites.find(handle);
}

Sprite* create_sprite(Graphics& g, int32_t source, const Rect& r, int32_t target, int32_t now) {
    auto record = std::make_unique<Sprite>();
    Sprite* s = record.get();
    s->source = source;
    s->source_x = s->base_x = r.x;
    s->source_y = s->base_y = r.y;
    s->width = r.width;
    s->height = r.height;
    s->target = target;
    s->move_start = s->rotation_start = now;
    s->animation.step_start = s->fade.step_start = now;
    s->scale_x_seq.step_start = s->scale_y_seq.step_start = now;
    int32_t handle = g.scene.sprites.add(std::move(record));
    // Handle 0 means that the table did not take the record. Nothing has been linked or referenced
    // yet, so there is nothing to undo.
    if (handle == 0) {
        return nullptr;
    }
    // A new sprite forms a group of its own, numbered by its handle, and starts on top of the
    // stack.
    s->handle = s->group = handle;
    link_above(g.scene, *s, g.scene.top);
    add_grid_reference(g, target);
    return s;
}

void invalidate_sprite(Graphics& g, const Sprite& s) {
    if (s.transformed) {
        if (s.buffer) {
            invalidate_page(g, s.buffer, {0, 0, s.buffer_width, s.buffer_height});
        }
        return;
    }
    invalidate_page(g, s.source, {s.source_x, s.source_y, s.width, s.height});
}

void release_sprite(Graphics& g, Sprite& s) {
    if (s.owns_source) {
        if (Page* p = find_page(g.pages, s.source); p && p->alpha) {
            free_page(g.pages, p->alpha, false);
        }
        free_page(g.pages, s.source, false);
    }
    invalidate_sprite(g, s);
    // A persistent sprite keeps its record and its place in the stack. Any other is gone when this
    // returns.
    if (!s.persistent) {
        destroy(g, s);
    }
}

void move_to_top(Graphics& g, Sprite& s) {
    unlink(g.scene, s);
    link_above(g.scene, s, g.scene.top);
    invalidate_sprite(g, s);
}

void move_to_bottom(Graphics& g, Sprite& s) {
    unlink(g.scene, s);
    link_above(g.scene, s, nullptr);
    invalidate_sprite(g, s);
}

void move_above(Graphics& g, Sprite& s, Sprite& base) {
    // Linking a sprite above itself would make its links point back at itself, so only the
    // invalidation remains in that case.
    if (&s != &base) {
        unlink(g.scene, s);
        link_above(g.scene, s, &base);
    }
    invalidate_sprite(g, s);
}

void move_below(Graphics& g, Sprite& s, Sprite& base) {
    if (&s != &base) {
        unlink(g.scene, s);
        // base.below must be read after the unlink: if s was already directly below base, it would
        // still point to s.
        link_above(g.scene, s, base.below);
    }
    invalidate_sprite(g, s);
}

// Frames are counted by rows from the page's top left corner, not from the sprite's base position.
// On a page 640 wide with a sprite of 100 by 50, six fit in a row, so frame 8 lies at x 200, y 50.
// Frame -2 goes back to the base position.
void select_frame(Graphics& g, Sprite& s, int32_t frame) {
    if (frame == -2) {
        s.source_x = s.base_x;
        s.source_y = s.base_y;
        return;
    }
    const Page* p = find_page(g.pages, s.source);
    // Both lower limits of 1 prevent a division by zero, for a sprite without width and for one
    // wider than its page.
    int32_t w = std::max(s.width, 1);
    int32_t per_row = std::max(p ? p->width / w : 1, 1);
    s.source_x = static_cast<int32_t>(int64_t{w} * (frame % per_row));
    s.source_y = static_cast<int32_t>(int64_t{frame / per_row} * s.height);
}

void update_move(Graphics& g, Sprite& s, int32_t now) {
    if (s.move_state != 1) {
        return;
    }
    // A clock set back is taken as the start: the position stays between
    // the start and the target.
    int64_t e = std::max<int64_t>(int64_t{now} - s.move_start, 0);
    // On arrival e is cut to the duration, so the formula below gives the target exactly. A move
    // from 10 by 100 over 400 stands at 35 after 100.
    if (e >= s.move_duration) {
        s.move_state = 2;
        e = std::max(s.move_duration, 0);
    }
    auto nx = static_cast<int32_t>(s.move_from_x + s.move_dx);
    auto ny = static_cast<int32_t>(s.move_from_y + s.move_dy);
    if (s.move_duration > 0) {
        double f = static_cast<double>(e);
        nx = static_cast<int32_t>(
            std::trunc(f * static_cast<double>(s.move_dx) / s.move_duration + s.move_from_x));
        ny = static_cast<int32_t>(
            std::trunc(f * static_cast<double>(s.move_dy) / s.move_duration + s.move_from_y));
    }
    if (nx != s.x || ny != s.y) {
        if (s.transformed) {
            s.buffer_stamp = 0;
        } else {
            // Both the old and the new place need redrawing, or the sprite would leave a trail on
            // the target page.
            invalidate_page(g, s.target, {s.x, s.y, s.width, s.height});
            invalidate_page(g, s.target, {nx, ny, s.width, s.height});
        }
        s.x = nx;
        s.y = ny;
    }
    s.invalidated_this_frame = true;
}

void draw_sprite(Graphics& g, const Page& src, const Rect& s, Page& dst, int32_t dx, int32_t dy,
                 int t) {
    if (dst.is8bit && !src.is8bit) {
        return;
    }
    const RowKernels& k = *g.kernels;
    if (src.drawmode == 1) {
        if (!src.is8bit && !dst.is8bit) {
            add_rect(k, src, s, dst, dx, dy, t);
        }
        return;
    }
    const Page* src_alpha = src.alpha ? find_page(g.pages, src.alpha) : nullptr;
    Page* dst_alpha = dst.alpha ? find_page(g.pages, dst.alpha) : nullptr;
    // An alpha page smaller than its picture is ignored, because the same coordinates are used on
    // both and would run past its edge.
    if (dst_alpha && (dst_alpha->width < dst.width || dst_alpha->height < dst.height)) {
        dst_alpha = nullptr;
    }
    if (src_alpha && (src_alpha->width < src.width || src_alpha->height < src.height)) {
        src_alpha = nullptr;
    }
    if (src_alpha && !dst.is8bit) {
        alpha_copy_rect(k, src, *src_alpha, s, dst, dst_alpha, dx, dy, t);
        return;
    }
    if (t == 0) {
        copy_rect(src, s, dst, dx, dy);
    } else {
        blend_rect(k, src, s, dst, dx, dy, t);
    }
    if (dst_alpha) {
        for (int32_t y = 0; y < s.height; ++y) {
            uint8_t* a = dst_alpha->row(dy + y) + dx;
            for (int32_t x = 0; x < s.width; ++x) {
                // A source without alpha still changes the target's alpha: a plain copy sets it to
                // 0, and a blend scales it, so 200 at t 128 becomes 100.
                a[x] = t == 0 ? 0 : static_cast<uint8_t>((t * a[x]) >> 8);
            }
        }
    }
}

bool sprite_placement(Graphics& g, const Sprite& s, const Page*& page, Rect& src, int32_t& dx,
                      int32_t& dy) {
    if (s.transformed && s.buffer) {
        page = find_page(g.pages, s.buffer);
        src = {0, 0, s.buffer_width, s.buffer_height};
        dx = s.buffer_x;
        dy = s.buffer_y;
    } else {
        page = find_page(g.pages, s.source);
        src = {s.source_x, s.source_y, s.width, s.height};
        dx = s.transformed ? s.x - s.width / 2 : s.x;
        dy = s.transformed ? s.y - s.height / 2 : s.y;
    }
    if (!page) {
        return false;
    }
    Rect clipped = src;
    if (clip_rect(*page, clipped)) {
        return false;
    }
    // What clipping takes off the left or top moves the destination by the same amount: a source x
    // of -5 cut to 0 shifts dx by 5.
    dx += clipped.x - src.x;
    dy += clipped.y - src.y;
    src = clipped;
    return true;
}

void compose_cell(Graphics& g, int32_t page, const Rect& cell) {
    Page* dst = find_page(g.pages, page);
    if (!dst) {
        return;
    }
    // Going from bottom to top lets higher sprites paint over lower ones.
    for (Sprite* s = g.scene.bottom; s; s = s->above) {
        if (s->target != page || !s->visible()) {
            continue;
        }
        const Page* src = nullptr;
        Rect r;
        int32_t dx = 0, dy = 0;
        if (!sprite_placement(g, *s, src, r, dx, dy)) {
            continue;
        }
        // The edges are computed in 64 bits so that position plus size cannot overflow. A sprite
        // at x 10 in a cell starting at 16 is drawn from 6 pixels into its source.
        int64_t left = std::max<int64_t>(dx, cell.x), top = std::max<int64_t>(dy, cell.y);
        int64_t right = std::min<int64_t>(int64_t{dx} + r.width, int64_t{cell.x} + cell.width);
        int64_t bottom = std::min<int64_t>(int64_t{dy} + r.height, int64_t{cell.y} + cell.height);
        if (right <= left || bottom <= top) {
            continue;
        }
        Rect part{static_cast<int32_t>(r.x + (left - dx)), static_cast<int32_t>(r.y + (top - dy)),
                  static_cast<int32_t>(right - left), static_cast<int32_t>(bottom - top)};
        draw_sprite(g, *src, part, *dst, static_cast<int32_t>(left), static_cast<int32_t>(top),
                    s->transparency);
    }
}

void make_scene_persistent(Graphics& g) {
    for (Sprite* s = g.scene.top; s; s = s->below) {
        s->persistent = true;
    }
    for (RedrawGrid& grid : g.scene.grids) {
        grid.persistent = true;
    }
}

void graphics_reset(Graphics& g) {
    Scene& sc = g.scene;
    for (Sprite* s = sc.top; s; s = s->below) {
        s->animation.state = s->fade.state = 0;
        s->scale_x_seq.state = s->scale_y_seq.state = 0;
        s->move_state = s->rotation_state = 0;
        s->hide_count = 0;
        free_buffer(g, *s);
        s->buffer_stamp = 0;
        // This matters for the persistent sprites, which survive the reset and wait off screen
        // without motion or buffer.
        s->x = s->y = kOffScreen;
        s->buffer_x = s->buffer_y = kOffScreen;
    }
    for (Sprite* s = sc.top; s;) {
        // The link is read before destroy removes the record that holds it.
        Sprite* next = s->below;
        if (!s->persistent) {
            destroy(g, *s);
        }
        s = next;
    }
    // Grids are checked after the sprites have dropped their references. The front page is then
    // given a grid again if it lost its own.
    free_unused_grids(g);
    if (g.front_page && !find_grid(g, g.front_page)) {
        add_grid_reference(g, g.front_page);
    }
    free_transient_pages(g.pages);
    sc.redraw_lock = 0;
}

void release_all_sprites(Graphics& g) {
    // Persistent sprites go too. The grid references are not dropped one by one, as all grids are
    // cleared at the end.
    while (Sprite* s = g.scene.top) {
        unlink(g.scene, *s);
        free_buffer(g, *s);
        g.scene.sprites.remove(s->handle);
    }
    g.scene.grids.clear();
}

} // namespace tovrel
