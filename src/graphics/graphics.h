// The state of the graphics subsystem and the hooks through which the layers
// built on it (pictures, sprites, presentation) take part.
#pragma once

#include "graphics/display.h"
#include "graphics/page.h"
#include "graphics/row_kernels.h"
#include "graphics/scene.h"

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace tovrel {

struct MessageBoxes;
struct Graphics;
struct Movie;
struct Pictures;
class WorkerPool;

struct GraphicsHooks {
    // Every writer of a page reports the rectangle it changed.
    std::function<void(Graphics&, int32_t page, const Rect&)> invalidate;
    // Loads a picture resource into a new page; 0 when the name does not resolve.
    std::function<int32_t(Graphics&, std::string_view name)> load_picture;
    // True when a sprite shows the page as its source.
    std::function<bool(Graphics&, int32_t page)> page_shown_by_sprite;
    // The source page of a sprite handle, or nothing when the value is no sprite.
    std::function<std::optional<int32_t>(Graphics&, int32_t value)> sprite_source;
    // The front page changed (the presentation keeps its redraw grids).
    std::function<void(Graphics&, int32_t previous, int32_t current)> front_changed;
    // Debugger output lines.
    std::function<void(std::string_view line)> debug_output;
    // The runtime's one pseudo-random generator (0..32767), shared with the
    // script calls; without it the state below is used.
    std::function<int32_t()> random;
};

struct Graphics {
    explicit Graphics(MessageBoxes& b);
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;
    ~Graphics();

    MessageBoxes& boxes;
    GraphicsHooks hooks;
    PageRegistry pages;
    const RowKernels* kernels; // the fastest form this processor runs
    int32_t front_page = 0;
    int32_t shell_front_page = 0; // the client-sized page made at start-up
    Scene scene;                  // sprites, redraw grids and the view
    DisplayState display;         // window mode and full screen
    // Processors the scaler may split rows over; from the system at start.
    int processor_count;
    // State of the runtime library's pseudo-random generator (values 0..32767).
    uint32_t random_state = 1;
    // Picture files, their cache and memos (attach_pictures).
    std::unique_ptr<Pictures> pictures;
    // The scaler's worker threads, started by its first threaded job.
    std::unique_ptr<WorkerPool> workers;
    // The movie shown over the picture.
    std::unique_ptr<Movie> movie;
};

void invalidate_page(Graphics& g, int32_t page, const Rect& r);
void debug_output(Graphics& g, std::string_view line);
// The runtime's generator: the hook, else rand()'s linear congruential sequence.
int32_t next_random(Graphics& g);

} // namespace tovrel
