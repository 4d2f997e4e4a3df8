/*
 * Sets up and tears down the shared graphics state, and forwards reports and random requests to
 * hooks, which may be unset.
 */
#include "graphics/graphics.h"

#include "graphics/movie.h"
#include "graphics/pictures.h"
#include "graphics/worker_pool.h"

#include <thread>

namespace tovrel {

Graphics::Graphics(MessageBoxes& b)
    : boxes(b), kernels(&best_row_kernels()),
      processor_count(std::max(1u, std::thread::hardware_concurrency())),
      movie(std::make_unique<Movie>()) {}

Graphics::~Graphics() {
    free_all_pages(pages);
}

void invalidate_page(Graphics& g, int32_t page, const Rect& r) {
    // Empty rectangles are dropped here, so callers need not test for them.
    if (g.hooks.invalidate && r.width > 0 && r.height > 0) {
        g.hooks.invalidate(g, page, r);
    }
}

void debug_output(Graphics& g, std::string_view line) {
    if (g.hooks.debug_output) {
        g.hooks.debug_output(line);
    }
}

int32_t next_random(Graphics& g) {
    if (g.hooks.random) {
        return g.hooks.random();
    }
    // Unsigned arithmetic wraps by design. From state 1 the new state is 2745024, whose upper bits
    // give 41.
    g.random_state = g.random_state * 214013u + 2531011u;
    return static_cast<int32_t>((g.random_state >> 16) & 0x7FFF);
}

} // namespace tovrel
