/*
 * Connects the movie player's hooks to the runtime: file lookup, a guard value kept in the
 * settings, message pumping and warnings. The graphics' movie object must exist before wire_movies
 * dereferences it, and the hooks hold rt by reference, so rt has to outlive them.
 */
#include "shell/movie_wiring.h"

#include "base/cp932.h"
#include "graphics/movie.h"
#include "shell/runtime_settings.h"
#include "storage/folder_listings.h"
#include "storage/host_files.h"

#include <cstdio>
#include <system_error>

namespace tovrel {
namespace {

// A loose file below the game folder; a link that leads out of it is refused.
std::optional<std::filesystem::path> find_movie_file(const Runtime& rt, std::string_view name) {
    const std::filesystem::path& game = rt.storage.game_folder;
    std::optional<std::filesystem::path> found = find_below(game, name);
    if (!found) {
        return std::nullopt;
    }
    std::error_code ec;
    std::filesystem::path real = std::filesystem::canonical(*found, ec);
    std::filesystem::path root = std::filesystem::canonical(game, ec);
    // A successful second canonical call clears the first one's error, but real is then empty and
    // fails the regular file test.
    if (ec || !std::filesystem::is_regular_file(real, ec)) {
        return std::nullopt;
    }
    // Whole path components are compared: with root /g/a, /g/a/movie/x passes, while /g/ab/x
    // differs at ab and is refused.
    auto [end, _] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
    if (end != root.end()) {
        return std::nullopt;
    }
    return real;
}

} // namespace

void wire_movies(Runtime& rt) {
    MovieHooks& h = rt.graphics.movie->hooks;
    h.find_file = [&rt](std::string_view name) { return find_movie_file(rt, name); };
    h.read_guard = [&rt] { return read_runtime_setting(rt, Setting::AbnormalMovieTerminateFlg); };
    h.write_guard = [&rt](int32_t value) {
        write_runtime_setting(rt, Setting::AbnormalMovieTerminateFlg, value, true);
    };
    h.pump = [&rt] { pump_messages(rt.pump); };
    h.warn = [&rt](std::string_view text) {
        std::string line = "movie " + std::string(text);
        std::fprintf(stderr, "tovrel: %s\n", line.c_str());
        if (rt.options.log) {
            rt.options.log(line);
        }
    };
}

void start_movies(Runtime& rt) {
    if (find_listed(rt.storage, rt.storage.game_folder, "movie", true)) {
        load_movie_library_ahead(rt.graphics);
    }
}

void close_movie(Runtime& rt) {
    stop_movie(rt.graphics);
}

} // namespace tovrel
