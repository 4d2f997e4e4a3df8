/*
 * Plays a movie over the page by mapping the platform's clock to a position in the movie.
 * start_movie opens the decoder and places it, advance_movie then has to be called repeatedly to
 * move it on, and lay_movie_over adds the current picture to a frame. Changed areas are queued in
 * the view's window_dirty list. All state is in g.movie, which must exist before any call here.
 */
#include "graphics/movie.h"

#include "graphics/graphics.h"
#include "graphics/view.h"
#include "platform/platform.h"

namespace tovrel {
namespace {

uint64_t now_ms(const Graphics& g) {
    return g.display.platform ? g.display.platform->now_ms() : 0;
}

void add_window_rect(Graphics& g, const WindowRect& w) {
    if (w.width > 0 && w.height > 0) {
        g.scene.view.window_dirty.push_back({w.x, w.y, w.width, w.height});
    }
}

// Converts both edges instead of scaling the size, so rectangles that share an edge on the page
// also share it in the window.
WindowRect window_rect_of(const Graphics& g, const Rect& r) {
    const ViewState& v = g.scene.view;
    int32_t x0 = page_to_window_x(v, r.x), y0 = page_to_window_y(v, r.y) - v.menu_shift;
    int32_t x1 = page_to_window_x(v, r.x + r.width);
    int32_t y1 = page_to_window_y(v, r.y + r.height) - v.menu_shift;
    return {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

// Queues the old place as well as the new one, so that what the movie uncovers is painted again.
void place(Graphics& g) {
    Movie& m = *g.movie;
    add_window_rect(g, m.shown);
    m.shown = window_rect_of(g, m.rect);
    if (m.decoder) {
        m.decoder->set_output_size(m.shown.width, m.shown.height);
    }
    add_window_rect(g, m.shown);
}

void close_decoder(Graphics& g) {
    Movie& m = *g.movie;
    // The sound came from this decoder, so it is detached before the decoder is destroyed.
    if (m.decoder && m.hooks.detach_sound) {
        m.hooks.detach_sound();
    }
    m.decoder.reset();
    add_window_rect(g, m.shown);
    m.shown = {};
}

} // namespace

void load_movie_library_ahead(Graphics& g) {
    g.movie->library_loader = std::jthread([] { MovieDecoder::load_library(); });
}

void wait_for_movie_library(Graphics& g) {
    // Joining a thread that was never started or is already joined would throw, so repeated calls
    // simply return.
    if (g.movie->library_loader.joinable()) {
        g.movie->library_loader.join();
    }
}

bool start_movie(Graphics& g, const MovieRequest& q) {
    Movie& m = *g.movie;
    // With reuse and an open decoder, the file and rectangle of the request are ignored and the
    // current ones stay.
    if (!q.reuse || !m.decoder) {
        close_decoder(g);
        std::string error;
        m.decoder = MovieDecoder::open(q.file, error);
        if (!m.decoder) {
            if (m.hooks.warn) {
                m.hooks.warn(q.file.string() + ": " + error);
            }
            return false;
        }
        m.rect = q.rect;
        place(g);
        if (m.hooks.attach_sound) {
            m.hooks.attach_sound(m.decoder->sound());
        }
    }
    m.loop = q.loop;
    m.range_from = q.from;
    m.range_to = q.to;
    // A reused decoder may stand anywhere, so it seeks even when from is 0.
    if (q.from > 0 || q.reuse) {
        m.decoder->seek(q.from);
    }
    m.decoder->sound()->set_volume(m.volume);
    // Taken after opening and seeking, so the time these need does not count as playing time.
    m.started_ms = now_ms(g);
    m.finished = false;
    g.display.movie_playing = true;
    advance_movie(g);
    return true;
}

void stop_movie(Graphics& g) {
    close_decoder(g);
    g.movie->finished = false;
    g.display.movie_playing = false;
}

// A finished movie keeps its decoder, so its last picture can still be laid over the frame while
// this gives false.
bool movie_playing(const Graphics& g) {
    return g.movie->decoder && !g.movie->finished;
}

void advance_movie(Graphics& g) {
    Movie& m = *g.movie;
    if (!m.decoder) {
        return;
    }
    // A new view (zoom, offsets, full screen) moves the movie with the page.
    WindowRect now_at = window_rect_of(g, m.rect);
    // Done before the finished test, so a finished movie still follows the view. A hidden one is
    // left for movie_show to place.
    if (m.hide_count == 0 && (now_at.x != m.shown.x || now_at.y != m.shown.y ||
                              now_at.width != m.shown.width || now_at.height != m.shown.height)) {
        place(g);
    }
    if (m.finished) {
        return;
    }
    // With range_from 2000 and 500 ms elapsed, at is 2500; a range_to of 2400 would cut it to 2400
    // and end the range. A negative range_to sets no end.
    int64_t at = m.range_from + int64_t(now_ms(g) - m.started_ms);
    bool past_range = m.range_to >= 0 && at >= m.range_to;
    if (past_range) {
        at = m.range_to;
    }
    // The decoder advances first in this test, so a hidden movie keeps its time and only the
    // repaint is left out.
    if (m.decoder->advance_to(at) && m.hide_count == 0) {
        add_window_rect(g, m.shown);
    }
    // The last picture stays on for its own time, up to the movie's length.
    if (past_range || (m.decoder->at_end() && at >= m.decoder->duration_ms())) {
        // The clock restarts with the seek, so at begins from range_from again. If the seek fails,
        // the movie finishes instead of looping.
        if (m.loop && m.decoder->seek(m.range_from)) {
            m.started_ms = now_ms(g);
            return;
        }
        m.finished = true;
    }
}

bool movie_covers(const Graphics& g, int32_t x, int32_t y) {
    const Movie& m = *g.movie;
    const WindowRect& r = m.shown;
    return m.decoder && m.hide_count == 0 && x >= r.x && x < r.x + r.width && y >= r.y &&
           y < r.y + r.height;
}

void lay_movie_over(const Graphics& g, FrameView& frame) {
    const Movie& m = *g.movie;
    if (!m.decoder || m.hide_count > 0 || !m.decoder->picture()) {
        return;
    }
    frame.overlay = m.decoder->picture();
    frame.overlay_stride = m.decoder->picture_stride();
    frame.overlay_rect = {m.shown.x, m.shown.y, m.decoder->output_width(),
                          m.decoder->output_height()};
}

bool movie_hide(Graphics& g) {
    Movie& m = *g.movie;
    // Hides nest: after two of them, only the second movie_show brings the movie back. The count
    // also runs while no movie is open.
    if (++m.hide_count != 1) {
        return false;
    }
    add_window_rect(g, m.shown);
    return m.decoder != nullptr;
}

bool movie_show(Graphics& g) {
    Movie& m = *g.movie;
    // The zero test comes first, so a surplus show cannot take the count below 0.
    if (m.hide_count == 0 || --m.hide_count != 0 || !m.decoder) {
        return false;
    }
    // The view may have changed while the movie was hidden, so its place is worked out anew.
    place(g);
    return true;
}

} // namespace tovrel
