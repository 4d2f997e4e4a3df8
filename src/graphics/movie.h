// The one movie of the game: where it plays on the front page, its clock,
// hiding around dialogs, and its picture laid over the window's.
#pragma once

#include "graphics/movie_decoder.h"
#include "graphics/page.h"
#include "platform/frame_view.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>

namespace tovrel {

struct Graphics;

struct MovieHooks {
    // The movie file of a game name, inside the game folder; none when absent.
    std::function<std::optional<std::filesystem::path>(std::string_view name)> find_file;
    // AbnormalMovieTerminateFlg in the settings store (written flushed).
    std::function<int32_t()> read_guard;
    std::function<void(int32_t)> write_guard;
    // Stops the music and sound channels (a play call's "stop audio").
    std::function<void()> stop_audio;
    // The movie's sound for the mixer, and its end.
    std::function<void(std::shared_ptr<PcmPullSource>)> attach_sound;
    std::function<void()> detach_sound;
    // Pumps the window's messages (twice around a start).
    std::function<void()> pump;
    // A file that is no movie FFmpeg plays: the log and the terminal say why.
    std::function<void(std::string_view text)> warn;
};

struct Movie {
    MovieHooks hooks;
    std::unique_ptr<MovieDecoder> decoder;
    Rect rect; // front-page coordinates
    int32_t hide_count = 0;
    int32_t volume = 1000; // for the next start
    bool loop = false;
    int64_t range_from = 0, range_to = -1; // ms; to -1 = the end
    uint64_t started_ms = 0;               // platform clock at the start
    bool finished = false;                 // played to its end (the picture stays)
    WindowRect shown;                      // the window rectangle last drawn
    std::jthread library_loader;           // FFmpeg loading ahead of the first movie
};

// A play request of the three calls; rect in page coordinates.
struct MovieRequest {
    std::filesystem::path file;
    Rect rect;
    bool loop = false;
    int64_t from = 0, to = -1;
    bool reuse = false; // movie_play and movie_play_range keep an open movie
};

// For a game with movies: FFmpeg's libraries (about 20 ms) load on a thread of
// their own while start-up goes on, and the first open waits only for the rest.
void load_movie_library_ahead(Graphics& g);
void wait_for_movie_library(Graphics& g);

// Opens (or reuses) and starts; false when the file is no playable movie.
bool start_movie(Graphics& g, const MovieRequest& request);
void stop_movie(Graphics& g);
bool movie_playing(const Graphics& g);
// Before a frame is shown: the picture of this moment, where the page
// rectangle now lies in the window; its window rectangle is invalidated when
// it changed.
void advance_movie(Graphics& g);
// Whether the window point lies on the picture of an open movie that no
// dialog hides: a click there is the movie's, as on a child window.
bool movie_covers(const Graphics& g, int32_t x, int32_t y);
// The movie's picture over the window, when one is shown.
void lay_movie_over(const Graphics& g, FrameView& frame);
// Around dialogs: a hidden movie shows nothing until the last show. Each is
// true when an open movie went out of sight or came back.
bool movie_hide(Graphics& g);
bool movie_show(Graphics& g);

} // namespace tovrel
