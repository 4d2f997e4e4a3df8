/*
 * Tracks which cells of each page have changed and redraws only those, once per frame. A change to
 * a page marks its grid, if it has one, and is passed on through the sprites that show the page to
 * the pages they are drawn on. present_frame then advances the sprites and composes the marked
 * cells, off-screen pages before the front page, so that the front page shows their new content.
 * Grids are counted by reference and freed only at the end of a frame. While the redraw lock is
 * held, sprites still advance, but changes leave no marks and nothing is composed.
 */
#include "graphics/redraw.h"

#include "graphics/movie.h"
#include "graphics/sprites.h"
#include "graphics/view.h"
#include "vm/vm.h"

#include <algorithm>
#include <vector>

namespace tovrel {
namespace {

// Pages shown through sprites on other pages form chains; a cycle of them
// must not recurse without end.
constexpr int kMaxInvalidateDepth = 16;

// Widens the rectangle to whole cells and cuts it to the grid. With cells of 100 pixels, x 150 and
// width 100 mark columns 1 and 2, as the last pixel is 249. The 64-bit sums keep x + width from
// overflowing.
void mark_cells(RedrawGrid& grid, const Rect& r) {
    int64_t c0 = std::max<int64_t>(r.x / kCellSize, 0);
    int64_t c1 = std::min<int64_t>((int64_t{r.x} + r.width - 1) / kCellSize, grid.columns - 1);
    int64_t r0 = std::max<int64_t>(r.y / kCellSize, 0);
    int64_t r1 = std::min<int64_t>((int64_t{r.y} + r.height - 1) / kCellSize, grid.rows - 1);
    grid.changed = true;
    for (int64_t row = r0; row <= r1; ++row) {
        for (int64_t col = c0; col <= c1; ++col) {
            grid.cells[size_t(row * grid.columns + col)] = 1;
        }
    }
}

// Marks r on the page, then repeats the call for each page that a sprite shows it on, with r moved
// into that page's coordinates. The moved rectangle is not cut to the sprite, so it may mark more
// cells than needed.
void invalidate_at(Graphics& g, int32_t page, const Rect& r, int depth) {
    Scene& sc = g.scene;
    if (sc.redraw_lock != 0 || page == 0 || r.width <= 0 || r.height <= 0 ||
        depth > kMaxInvalidateDepth) {
        return;
    }
    if (RedrawGrid* grid = find_grid(g, page)) {
        mark_cells(*grid, r);
    }
    const Page* p = find_page(g.pages, page);
    for (Sprite* s = sc.top; s; s = s->below) {
        // A sprite drawn on this page does not carry the change further; following it would only
        // come back to the same page.
        if (s->target == page) {
            continue;
        }
        const Page* src = find_page(g.pages, s->source);
        // A page also shows through a sprite when it is the alpha page of the sprite's source.
        bool shows = s->source == page || (src && src->alpha != 0 && src->alpha == page);
        if (!s->transformed && shows) {
            // Example: a sprite at x 300 showing its source from source_x 20 moves a change at x
            // 50 to x 330.
            invalidate_at(g, s->target,
                          {static_cast<int32_t>(int64_t{s->x} + r.x - s->source_x),
                           static_cast<int32_t>(int64_t{s->y} + r.y - s->source_y), r.width,
                           r.height},
                          depth + 1);
        } else if (s->transformed && s->buffer == page && p) {
            // The buffer already holds the transformed picture, so a change in it needs only the
            // shift to the buffer's position.
            invalidate_at(g, s->target,
                          {static_cast<int32_t>(int64_t{s->buffer_x} + r.x),
                           static_cast<int32_t>(int64_t{s->buffer_y} + r.y), r.width, r.height},
                          depth + 1);
        } else if (s->transformed && shows) {
            // The changed area is not traced through the transformation: the target is marked from
            // its origin with a large rectangle that mark_cells cuts to the grid. A zero stamp
            // marks the buffer as waiting to be rendered.
            invalidate_at(g, s->target, {0, 0, 9999, 9999}, depth + 1);
            s->buffer_stamp = 0;
        }
    }
}

// The marked cells (cut to the page) in row order, and the same area as runs
// of marked cells within each cell row. Every pixel is composed from the same
// sprites either way; a run costs one pass over the sprites and gives the
// kernels long rows, and one cell row at a time (a band of 100 rows) keeps
// the destination in the processor's cache from the bottom sprite to the top.
void marked_parts(const RedrawGrid& grid, int32_t width, int32_t height, std::vector<Rect>& parts,
                  std::vector<Rect>& cells) {
    parts.clear();
    cells.clear();
    for (int32_t row = 0; row < grid.rows; ++row) {
        int32_t y = kCellSize * row;
        int32_t h = std::min(kCellSize, height - y);
        bool extends = false; // the previous cell of this row was marked
        for (int32_t col = 0; col < grid.columns; ++col) {
            int32_t x = kCellSize * col;
            int32_t w = std::min(kCellSize, width - x);
            // Cells at the right and bottom edges are cut to the page. A page 250 wide with all
            // three columns marked gives cells of 100, 100 and 50 but one part of 250.
            if (!grid.cells[size_t(row) * size_t(grid.columns) + size_t(col)] || w <= 0 || h <= 0) {
                extends = false;
                continue;
            }
            cells.push_back({x, y, w, h});
            if (extends) {
                parts.back().width += w;
            } else {
                parts.push_back({x, y, w, h});
            }
            extends = true;
        }
    }
}

} // namespace

// The pointer leads into the scene's own grids and must not be kept past free_unused_grids, which
// may remove the grid.
RedrawGrid* find_grid(Graphics& g, int32_t page) {
    for (RedrawGrid& grid : g.scene.grids) {
        if (grid.page == page) {
            return &grid;
        }
    }
    return nullptr;
}

void add_grid_reference(Graphics& g, int32_t page) {
    if (RedrawGrid* grid = find_grid(g, page)) {
        ++grid->references;
        return;
    }
    const Page* p = find_page(g.pages, page);
    if (!p) {
        return;
    }
    RedrawGrid& grid = g.scene.grids.emplace_back();
    grid.page = page;
    grid.references = 1;
    // Rounded up so that a partial cell at the edge is covered: 250 pixels need 3 columns of 100.
    grid.columns = (p->width + kCellSize - 1) / kCellSize;
    grid.rows = (p->height + kCellSize - 1) / kCellSize;
    grid.cells.assign(size_t(grid.columns) * size_t(grid.rows), 0);
}

// Only lowers the count; the grid and its marks remain until free_unused_grids runs, so a
// reference taken again before then finds them intact.
void drop_grid_reference(Graphics& g, int32_t page) {
    if (RedrawGrid* grid = find_grid(g, page)) {
        --grid->references;
    }
}

void free_unused_grids(Graphics& g) {
    g.scene.grids.remove_if(
        [](const RedrawGrid& grid) { return !grid.persistent && grid.references <= 0; });
}

void clear_front_page(Graphics& g) {
    // The reference must go while front_page still holds the page's number.
    drop_grid_reference(g, g.front_page);
    g.front_page = 0;
    view_front_changed(g, nullptr);
}

void scene_invalidate(Graphics& g, int32_t page, const Rect& r) {
    invalidate_at(g, page, r, 0);
}

void compose_grid(Graphics& g, RedrawGrid& grid) {
    if (!grid.changed) {
        return;
    }
    grid.changed = false;
    const Page* p = find_page(g.pages, grid.page);
    if (!p) {
        // The page is gone, so its marks are discarded.
        std::fill(grid.cells.begin(), grid.cells.end(), 0);
        return;
    }
    // These lists belong to the scene and are reused by each call, so composing one grid must not
    // start composing another.
    std::vector<Rect>& parts = g.scene.compose_parts;
    std::vector<Rect>& cells = g.scene.compose_cells;
    marked_parts(grid, p->width, p->height, parts, cells);
    // Marks are cleared before drawing begins, so one set during composition is kept for a later
    // pass.
    std::fill(grid.cells.begin(), grid.cells.end(), 0);
    for (const Rect& part : parts) {
        compose_cell(g, grid.page, part);
    }
    // Composition works on the joined runs, while presentation gets the single cells.
    if (grid.page == g.front_page) {
        for (const Rect& cell : cells) {
            present_rect(g, cell);
        }
    }
}

void present_frame(Graphics& g, int32_t now) {
    Scene& sc = g.scene;
    for (Sprite* s = sc.top; s; s = s->below) {
        if (s->target != g.front_page) {
            update_sprite(g, *s, now);
        }
    }
    if (sc.redraw_lock == 0) {
        for (RedrawGrid& grid : sc.grids) {
            if (grid.page != g.front_page) {
                compose_grid(g, grid);
            }
        }
    }
    for (Sprite* s = sc.top; s; s = s->below) {
        if (s->target == g.front_page) {
            update_sprite(g, *s, now);
        }
    }
    if (sc.redraw_lock == 0) {
        if (RedrawGrid* grid = find_grid(g, g.front_page)) {
            compose_grid(g, *grid);
        }
    }
    // Freed here, after the loops over the grids have ended.
    free_unused_grids(g);
}

// A zero buffer_stamp on a transformed sprite counts as pending work, matching what invalidate_at
// sets.
bool scene_still(const Graphics& g) {
    const Scene& sc = g.scene;
    for (const Sprite* s = sc.top; s; s = s->below) {
        if (s->move_state == 1 || s->animation.state != 0 || s->fade.state != 0 ||
            s->scale_x_seq.state != 0 || s->scale_y_seq.state != 0 || s->rotation_state != 0 ||
            (s->transformed && s->buffer_stamp == 0)) {
            return false;
        }
    }
    for (const RedrawGrid& grid : sc.grids) {
        if (grid.changed) {
            return false;
        }
    }
    return sc.view.window_dirty.empty();
}

void install_frame_hooks(Vm& vm) {
    vm.sched.hooks.present_frame = [](Vm& v) {
        if (v.graphics) {
            present_frame(*v.graphics, v.sched.clock.now);
        }
    };
    vm.sched.hooks.display_suspended = [](Vm& v) {
        return v.graphics && v.graphics->scene.redraw_lock != 0;
    };
    // A playing movie brings new frames of its own.
    vm.sched.hooks.frame_still = [](Vm& v) {
        // Without graphics there is nothing to draw, so the frame counts as still.
        return !v.graphics || (scene_still(*v.graphics) && !movie_playing(*v.graphics));
    };
}

void install_scene_hooks(Graphics& g) {
    g.hooks.invalidate = scene_invalidate;
    g.hooks.page_shown_by_sprite = [](Graphics& gr, int32_t page) {
        for (const Sprite* s = gr.scene.top; s; s = s->below) {
            // Only a sprite's direct source counts here, not an alpha page or a buffer.
            if (s->source == page) {
                return true;
            }
        }
        return false;
    };
    g.hooks.sprite_source = [](Graphics& gr, int32_t value) -> std::optional<int32_t> {
        if (const Sprite* s = find_sprite(gr, value)) {
            return s->source;
        }
        return std::nullopt;
    };
    g.hooks.front_changed = [](Graphics& gr, int32_t previous, int32_t current) {
        add_grid_reference(gr, current);
        drop_grid_reference(gr, previous);
        // The view receives null when the new front page does not exist, as it does from
        // clear_front_page.
        view_front_changed(gr, find_page(gr.pages, current));
    };
}

} // namespace tovrel
