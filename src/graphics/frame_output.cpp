/*
 * Builds the description of one window frame from the view state, the movie and the front page,
 * and gives it to the platform when some window rectangle is dirty. The dirty list is emptied only
 * after presenting.
 */
#include "graphics/frame_output.h"

#include "graphics/movie.h"
#include "platform/platform.h"

namespace tovrel {

FrameView frame_view(Graphics& g, std::vector<WindowRect>& rects) {
    ViewState& v = g.scene.view;
    rects.clear();
    for (const Rect& r : v.window_dirty) {
        rects.push_back({r.x, r.y, r.width, r.height});
    }
    FrameView f;
    // f points into rects, so the caller must keep rects alive and unchanged until the frame is
    // presented.
    f.changed = rects.data();
    f.changed_count = rects.size();
    // This comes before the front page test, so a movie shows even without a drawable page.
    lay_movie_over(g, f);
    const Page* front = find_page(g.pages, g.front_page);
    if (!front || front->is8bit) {
        return f;
    }
    const Page* scaled = find_page(g.pages, v.scaled_page);
    const Page* shown = scaled ? scaled : front;
    f.pixels = shown->pixels.get();
    f.width = shown->width;
    f.height = shown->height;
    f.stride = shown->stride;
    int32_t ox = v.bordered ? v.script_offset_x + v.mode_offset_x : 0;
    int32_t oy = v.bordered ? v.script_offset_y + v.mode_offset_y : 0;
    f.image_x = -ox + (scaled ? v.zoomed_x : -v.view_x);
    f.image_y = -oy - v.menu_shift + (scaled ? v.zoomed_y : -v.view_y);
    f.bordered = v.bordered;
    f.grey_top = v.displayed_height - v.menu_shift;
    f.grey_width = v.displayed_width;
    return f;
}

void show_frame(Graphics& g, Platform& platform) {
    // The movie may add dirty rectangles, so it must advance before the list is tested.
    advance_movie(g);
    if (g.scene.view.window_dirty.empty()) {
        return;
    }
    std::vector<WindowRect> rects;
    FrameView f = frame_view(g, rects);
    platform.present(f);
    g.scene.view.window_dirty.clear();
}

} // namespace tovrel
