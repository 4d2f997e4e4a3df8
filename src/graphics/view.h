// The view of the front page in the window: zoom, offsets, borders, the
// scaled page, window rectangles to repaint and coordinate conversion.
#pragma once

#include "graphics/graphics.h"

#include <optional>

namespace tovrel {

// The front page's rectangle r (none = all) becomes a window rectangle to repaint.
void present_rect(Graphics& g, std::optional<Rect> r);
// Zoom -1 keeps the current one.
void set_view(Graphics& g, int32_t vx, int32_t vy, int32_t w, int32_t h, int32_t zx, int32_t zy);
// The front page changed from previous: a new size resets the view.
void view_front_changed(Graphics& g, const Page* current);
void update_bordered(ViewState& v);
void invalidate_window(Graphics& g);

int32_t page_to_window_x(const ViewState& v, int32_t px);
int32_t page_to_window_y(const ViewState& v, int32_t py);
int32_t window_to_page_x(const ViewState& v, int32_t wx);
int32_t window_to_page_y(const ViewState& v, int32_t wy);
bool window_point_in_picture(const ViewState& v, int32_t wx, int32_t wy);
// The rectangle of the front page the window shows.
Rect visible_page_rect(const ViewState& v);

} // namespace tovrel
