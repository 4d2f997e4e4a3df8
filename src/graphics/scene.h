// What the window is built from: the sprites in priority order, the redraw
// grids of the pages they are drawn on, and the view of the front page.
#pragma once

#include "base/handle_table.h"
#include "graphics/page.h"

#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <vector>

namespace tovrel {

template <typename T> struct SequenceStep {
    T value{};
    int32_t duration = 0; // below 0: the sequence stops on this step
};

// A timed sequence of steps; state 0 stopped, 1 first cycle, 2 later cycles.
template <typename T, size_t N> struct Sequence {
    int32_t state = 0;
    int32_t step_start = 0;
    int32_t step_duration = 0;
    int32_t index = 0;
    int32_t count = 0;
    T previous{};
    std::array<SequenceStep<T>, N> steps{};
};

constexpr size_t kAnimationSteps = 64;
constexpr size_t kFadeSteps = 32;
constexpr int32_t kOffScreen = 100000;

struct Sprite {
    int32_t handle = 0;
    int32_t source = 0;
    int32_t source_x = 0, source_y = 0;
    int32_t width = 0, height = 0;
    int32_t target = 0;
    int32_t x = kOffScreen, y = kOffScreen;
    bool owns_source = false;
    int32_t base_x = 0, base_y = 0;
    int32_t transparency = 0;
    int32_t group = 0;
    int32_t hide_count = 0;
    bool invalidated_this_frame = false;

    int32_t move_state = 0; // 1 moving, 2 arrived
    int32_t move_start = 0, move_duration = 0;
    int32_t move_from_x = 0, move_from_y = 0;
    int64_t move_dx = 0, move_dy = 0; // start plus delta is the target, an int32

    Sequence<int32_t, kAnimationSteps> animation;
    Sequence<int32_t, kFadeSteps> fade;
    Sequence<float, kFadeSteps> scale_x_seq, scale_y_seq;
    float scale_x = 1.0f, scale_y = 1.0f;

    bool transformed = false;
    int32_t buffer = 0;
    int32_t buffer_stamp = 0; // 0: must be rendered again
    int32_t buffer_x = kOffScreen, buffer_y = kOffScreen;
    int32_t buffer_width = 0, buffer_height = 0;

    int32_t rotation_state = 0; // 1 timed, 2 endless
    float angle = 0, start_angle = 0, end_angle = 0;
    int32_t rotation_start = 0, rotation_duration = 0;

    bool persistent = false;
    Sprite* above = nullptr; // towards the top (head)
    Sprite* below = nullptr; // towards the bottom (tail)

    bool visible() const { return hide_count == 0 && transparency < 255; }
};

// One grid of 100 x 100 cells per page that sprites are drawn on.
struct RedrawGrid {
    int32_t page = 0;
    int32_t references = 0;
    bool changed = false;
    int32_t columns = 0, rows = 0;
    std::vector<uint8_t> cells;
    bool persistent = false;
};

constexpr int32_t kCellSize = 100;

struct ViewState {
    int32_t page_width = 0, page_height = 0;
    int32_t view_x = 0, view_y = 0;
    int32_t view_width = 0, view_height = 0;
    int32_t painted_width = 0, painted_height = 0;
    int32_t zoom_x = 1000, zoom_y = 1000;
    int32_t zoomed_x = 0, zoomed_y = 0; // zoomed view offset
    int32_t displayed_width = 0, displayed_height = 0;
    int32_t scaled_page = 0;
    int32_t script_offset_x = 0, script_offset_y = 0;
    int32_t mode_offset_x = 0, mode_offset_y = 0;
    int32_t base_offset_x = 0, base_offset_y = 0; // from screen_set_size
    // Env IGNORESCREENMODE: screen_set_offset adds screen_set_size's centring
    // offset; otherwise the full-screen fit offset of the display state.
    bool ignore_screen_mode = false;
    // screen_set_size asks the shell for this client size.
    std::function<void(int32_t width, int32_t height)> resize_window;
    bool bordered = false;
    int32_t menu_shift = 0;
    // The script view of screen_set_view, taken again by screen_set_size.
    Rect script_view;
    bool script_view_set = false;
    // Window rectangles invalidated since the platform last showed a frame.
    std::vector<Rect> window_dirty;
};

constexpr int32_t kSpriteHandleBase = 0x02000000;

struct Scene {
    HandleTable<Sprite> sprites{kSpriteHandleBase};
    Sprite* top = nullptr;
    Sprite* bottom = nullptr;
    std::list<RedrawGrid> grids;
    int32_t redraw_lock = 0;
    ViewState view;
    // Client size for cutting transformed sprites (CLIENT_WIDTH, CLIENT_HEIGHT);
    // 0 takes the shell's front page.
    int32_t client_width = 0, client_height = 0;
    // Scratch of the grid composition, kept to spare allocations per frame.
    std::vector<Rect> compose_parts, compose_cells;
};

} // namespace tovrel
