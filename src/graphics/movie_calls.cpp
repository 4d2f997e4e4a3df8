// The movie calls: play once, in a loop or a range, stop, ask, set the
// volume and wait with the skip rule.
#include "base/text_format.h"
#include "graphics/call_args.h"
#include "graphics/graphics_calls.h"
#include "graphics/movie.h"
#include "vm/reporter.h"
#include "vm/skip_modes.h"
#include "vm/vm.h"

#include <string>

namespace tovrel {
namespace {

constexpr int32_t kWaitStepMs = 10;
constexpr int kWheelCodes[] = {33, 34};

enum class PlayKind { Once, Loop, Range };

void pump_twice(Movie& m) {
    // Testing the hook in the condition makes the loop do nothing when none is set.
    for (int i = 0; i < 2 && m.hooks.pump; ++i) {
        m.hooks.pump();
    }
}

bool skip_to_click_target(const SyscallArgs& call) {
    // The frame list must be tested before back() is read. Skipping counts only when the current
    // frame has a first event target.
    return is_skipping(call.vm) && !call.thread.frames.empty() &&
           !call.thread.frames.back().seen().event_targets[0].empty();
}

SyscallResult play(const SyscallArgs& call, PlayKind kind) {
    Graphics& g = graphics_of(call);
    Movie& m = *g.movie;
    // A non-zero guard makes the call return 0 without playing. The guard is 1 during the start
    // and 0 afterwards, so a run that dies in between leaves it set and later play calls do
    // nothing.
    if (m.hooks.read_guard && m.hooks.read_guard() != 0) {
        return push_result(call, 0);
    }
    if (m.hooks.write_guard) {
        m.hooks.write_guard(1);
    }
    // Range: file, from, to, then the arguments of the other two.
    int first = kind == PlayKind::Range ? 4 : 2;
    auto arg_or = [&](int k, int32_t fallback) {
        return call.count >= k ? int_arg(call, k) : fallback;
    };
    // Skipping leaves out the plain and looped calls, but a range is played regardless.
    if (kind == PlayKind::Range || !skip_to_click_target(call)) {
        std::string name(text_arg(call, 1));
        std::optional<std::filesystem::path> file;
        if (m.hooks.find_file) {
            file = m.hooks.find_file(name);
            if (!file) {
                // A name not found as given is tried again in the movie folder.
                file = m.hooks.find_file("movie\\" + name);
            }
        }
        if (!file) {
            // The name is the script's own Shift-JIS.
            report(call.vm, "movie_play : " + sjis_text("ムービーファイル[") + name +
                                sjis_text("]が存在しません"));
        } else {
            // A missing flag counts as 1, so the audio stops unless the script passes 0.
            if (arg_or(first, 1) != 0 && m.hooks.stop_audio) {
                m.hooks.stop_audio();
            }
            // Set before the pump, so that message handlers already see a movie as playing.
            g.display.movie_playing = true;
            pump_twice(m);
            MovieRequest q;
            q.file = *file;
            q.rect = {arg_or(first + 1, 0), arg_or(first + 2, 0),
                      arg_or(first + 3, g.scene.client_width),
                      arg_or(first + 4, g.scene.client_height)};
            q.loop = kind == PlayKind::Loop;
            // A loop opens its file anew even when a movie is already open.
            q.reuse = kind != PlayKind::Loop;
            if (kind == PlayKind::Range) {
                q.from = std::max(int_arg(call, 2), 0);
                // The end is never before the start: 5000 to 3000 becomes 5000 to 5000. It is also
                // never negative, so a range cannot mean "to the end".
                q.to = std::max(int_arg(call, 3), int32_t(q.from));
            }
            if (!start_movie(g, q)) {
                g.display.movie_playing = false; // nothing plays after all
            }
            // start_movie has used the volume by now, so a value set by the script holds for one
            // start only.
            m.volume = 1000;
            pump_twice(m);
        }
    }
    if (m.hooks.write_guard) {
        // Reached after a missing file or a failed start too, so neither leaves the guard set.
        m.hooks.write_guard(0);
    }
    return push_result(call, 0);
}

SyscallResult movie_play(const SyscallArgs& call) {
    return play(call, PlayKind::Once);
}

SyscallResult movie_play_loop(const SyscallArgs& call) {
    return play(call, PlayKind::Loop);
}

SyscallResult movie_play_range(const SyscallArgs& call) {
    return play(call, PlayKind::Range);
}

SyscallResult movie_stop(const SyscallArgs& call) {
    Graphics& g = graphics_of(call);
    stop_movie(g);
    if (g.movie->hooks.pump) {
        g.movie->hooks.pump();
    }
    return push_result(call, 0);
}

// The movie goes on while no frame is drawn (the redraw lock), as a player
// window would.
SyscallResult movie_is_playing(const SyscallArgs& call) {
    Graphics& g = graphics_of(call);
    advance_movie(g);
    return push_result(call, movie_playing(g) ? 1 : 0);
}

SyscallResult movie_volume(const SyscallArgs& call) {
    // Only stored: start_movie passes it to the sound, so a movie already playing keeps its
    // volume.
    graphics_of(call).movie->volume = int_arg(call, 1);
    return push_result(call, 0);
}

SyscallResult movie_wait(const SyscallArgs& call) {
    Graphics& g = graphics_of(call);
    // Without an argument the wait can be skipped.
    bool skippable = call.count < 1 || int_arg(call, 1) != 0;
    const std::array<bool, 3>& pressed = call.thread.pending_events;
    bool press = pressed[0] || pressed[1] || pressed[2];
    FrameExtras& f = call.thread.frames.back().extras();
    // Advancing here lets the wait end even when no frame is drawn.
    advance_movie(g);
    if (movie_playing(g) && (!skippable || !press)) {
        int32_t next = call.vm.sched.clock.now + kWaitStepMs;
        // A deadline of 0 marks no wait, as stored below, so a sum of 0 or -1 is moved to -2.
        f.wait_deadline = static_cast<uint32_t>(next == 0 || next == -1 ? -2 : next);
        // No result is pushed while the wait goes on.
        return SyscallResult::Wait;
    }
    for (int code : kWheelCodes) {
        // Wheel presses and pending events are used up here, so the input that ended the wait does
        // not act again afterwards.
        input_take_press(call.vm, code);
    }
    call.thread.pending_events = {};
    f.wait_deadline = 0;
    f.wait_frames = 0;
    return push_result(call, 0);
}

constexpr SyscallRegistration kCalls[] = {
    {"movie_play", movie_play},
    {"movie_play_loop", movie_play_loop},
    {"movie_play_range", movie_play_range},
    {"movie_stop", movie_stop},
    {"movie_is_playing", movie_is_playing},
    {"movie_volume", movie_volume},
    {"movie_wait", movie_wait},
};

} // namespace

void register_movie_calls(SyscallTable& table) {
    register_syscalls(table, kCalls);
}

} // namespace tovrel
