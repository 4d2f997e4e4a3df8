// Change tracking: redraw grids, the redraw lock, invalidation through the
// pages that sprites show, and the composition of a frame.
#pragma once

#include "graphics/graphics.h"

namespace tovrel {

struct Vm;

// Fills the graphics hooks (invalidate, page_shown_by_sprite, sprite_source,
// front_changed) with the sprite and presentation logic.
void install_scene_hooks(Graphics& g);

RedrawGrid* find_grid(Graphics& g, int32_t page);
// A grid with one more reference (created with one when the page had none).
void add_grid_reference(Graphics& g, int32_t page);
void drop_grid_reference(Graphics& g, int32_t page);
void free_unused_grids(Graphics& g);
// Shutdown: nothing is shown any more; the front page's grid reference and
// the scaled page go.
void clear_front_page(Graphics& g);

// Records the change of rectangle r of the page (the invalidate hook).
void scene_invalidate(Graphics& g, int32_t page, const Rect& r);
void compose_grid(Graphics& g, RedrawGrid& grid);
// Advances the sprites and recomposes every changed cell; now is the script clock.
void present_frame(Graphics& g, int32_t now);
// Whether a frame now would change nothing: no sprite moves, animates, fades,
// scales, turns or waits to be rendered, and no cell or window rectangle waits
// to be drawn.
bool scene_still(const Graphics& g);
// The scheduler's frame hooks: present_frame at the script clock, the redraw
// lock as the display suspension, and scene_still.
void install_frame_hooks(Vm& vm);

} // namespace tovrel
