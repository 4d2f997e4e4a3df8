/*
 * Connects graphics to the runtime by filling in hooks, and brings frames into the window. The
 * scheduler and the script's message box both go through present_window_frame, which ends in
 * show_window_frame and the screenshots that are due. The hooks hold the runtime by reference, so
 * it must outlive them.
 */
#include "shell/graphics_wiring.h"

#include "base/cp932.h"
#include "graphics/frame_output.h"
#include "graphics/front_page.h"
#include "graphics/graphics_calls.h"
#include "graphics/picture_pages.h"
#include "graphics/redraw.h"
#include "graphics/sprites.h"
#include "shell/env_settings.h"
#include "vm/random.h"

#include <string>

namespace tovrel {
namespace {

void present_window_frame(Runtime& rt) {
    present_frame(rt.graphics, rt.vm.sched.clock.now);
    show_window_frame(rt);
}

} // namespace

void wire_graphics(Runtime& rt) {
    Graphics& g = rt.graphics;
    rt.vm.graphics = &g;
    attach_pictures(g, rt.storage).hooks.warning = [&rt](std::string_view text) {
        show_warning(rt.boxes, text);
    };
    register_graphics_calls(rt.vm.syscalls);
    install_scene_hooks(g);
    // Numbers come from the random state in rt.vm.general, so each one that graphics draws
    // advances that sequence.
    g.hooks.random = [&rt] { return next_random(rt.vm.general); };
    // The system debugger's channel: the run log, when there is one.
    g.hooks.debug_output = [&rt](std::string_view line) {
        if (line.ends_with('\n')) {
            line.remove_suffix(1);
        }
        if (rt.options.log) {
            rt.options.log("output " + to_utf8_or_raw(line));
        }
    };
    install_frame_hooks(rt.vm);
    rt.vm.sched.hooks.present_frame = [&rt](Vm&) { present_window_frame(rt); };
    // A script's message box shows the picture as it stands first.
    rt.vm.debug.hooks.present_frame = [&rt] { present_window_frame(rt); };
    g.scene.view.ignore_screen_mode = env_int(rt.env, EnvInt::IGNORESCREENMODE) != 0;
}

void create_front_page(Runtime& rt) {
    int32_t w = env_int(rt.env, EnvInt::CLIENT_WIDTH);
    int32_t h = env_int(rt.env, EnvInt::CLIENT_HEIGHT);
    rt.graphics.scene.client_width = w;
    rt.graphics.scene.client_height = h;
    rt.graphics.scene.view.ignore_screen_mode = env_int(rt.env, EnvInt::IGNORESCREENMODE) != 0;
    create_shell_front_page(rt.graphics, w, h);
}

void make_graphics_persistent(Runtime& rt) {
    make_scene_persistent(rt.graphics);
    make_pages_persistent(rt.graphics.pages);
}

void reset_graphics(Runtime& rt) {
    graphics_reset(rt.graphics);
}

void show_window_frame(Runtime& rt) {
    show_frame(rt.graphics, rt.platform);
    take_due_screenshots(rt);
}

void take_due_screenshots(Runtime& rt) {
    const std::vector<uint64_t>& shots = rt.options.shot_at;
    uint64_t since = rt.platform.now_ms() - rt.shell.started_ms;
    // Times count in milliseconds from the start and must ascend, since a later time in front
    // holds back those behind it. With shots at 1000 and 2000 and the first frame at 2500, both
    // are written from that frame.
    while (rt.next_shot < shots.size() && shots[rt.next_shot] <= since) {
        std::string path =
            (rt.options.shot_dir / ("shot-" + std::to_string(shots[rt.next_shot]) + ".png"))
                .string();
        std::string error;
        if (!rt.platform.write_screenshot(path, error) && rt.options.log) {
            rt.options.log("screenshot " + error);
        }
        // Moves on after a failure too, so a screenshot that can't be written is logged once and
        // not tried again at the next frame.
        ++rt.next_shot;
    }
}

} // namespace tovrel
