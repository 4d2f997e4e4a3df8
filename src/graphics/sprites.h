// The sprite list: creation, release, priorities, the per-frame update, the
// drawing rule and the composition of one changed cell.
#pragma once

#include "graphics/graphics.h"

namespace tovrel {

Sprite* find_sprite(Graphics& g, int32_t handle);
// A new sprite at the top of the list; the rectangle must be at least 1 x 1.
// Null when the sprite table is full.
Sprite* create_sprite(Graphics& g, int32_t source, const Rect& r, int32_t target, int32_t now);
void release_sprite(Graphics& g, Sprite& s);
// Invalidates what the sprite shows: its buffer, else its source rectangle.
void invalidate_sprite(Graphics& g, const Sprite& s);

// Priority order: the top of the list is drawn last.
void move_to_top(Graphics& g, Sprite& s);
void move_to_bottom(Graphics& g, Sprite& s);
void move_above(Graphics& g, Sprite& s, Sprite& base);
void move_below(Graphics& g, Sprite& s, Sprite& base);

// The frame rule: the source rectangle of frame k (-2: the base position).
void select_frame(Graphics& g, Sprite& s, int32_t frame);
void update_move(Graphics& g, Sprite& s, int32_t now);
void update_sprite(Graphics& g, Sprite& s, int32_t now);
// Renders a transformed sprite's buffer when it is marked and visible.
void render_sprite_buffer(Graphics& g, Sprite& s, int32_t now);

// Draws s of S at (dx, dy) on D with transparency t; rectangles already clipped.
void draw_sprite(Graphics& g, const Page& src, const Rect& s, Page& dst, int32_t dx, int32_t dy,
                 int t);
// Where a sprite is drawn on its target: the source page and rectangle, and
// the destination corner; false when it shows nothing.
bool sprite_placement(Graphics& g, const Sprite& s, const Page*& page, Rect& src, int32_t& dx,
                      int32_t& dy);
// Redraws the area (a cell or a run of cells) of the page from the sprites on it.
void compose_cell(Graphics& g, int32_t page, const Rect& cell);

// After the initialisation function: every sprite and grid becomes persistent.
void make_scene_persistent(Graphics& g);
// Every reset of the game state.
void graphics_reset(Graphics& g);
// Shutdown: every sprite, buffer and grid goes.
void release_all_sprites(Graphics& g);

} // namespace tovrel
