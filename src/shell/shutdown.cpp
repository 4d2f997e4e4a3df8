/*
 * Ends a game by writing what is kept, releasing the run's state, the scripts and the display, and
 * posting the quit message. The exits share these steps but differ over the window settings: a
 * close or a debugger quit saves them before exec_out, a clean shutdown after it, and an emergency
 * exit clears just the abnormal-end flag. On each path release_display and post_quit come last.
 */
#include "shell/shutdown.h"

#include "base/cp932.h"
#include "base/text_format.h"
#include "graphics/movie.h"
#include "graphics/redraw.h"
#include "graphics/sprites.h"
#include "persist/run_state.h"
#include "shell/display_wiring.h"
#include "shell/input_handler.h"
#include "shell/menu_commands.h"
#include "shell/runtime_settings.h"
#include "sound/sound_channels.h"
#include "vm/debugger_link.h"
#include "vm/thread_list.h"

namespace tovrel {
namespace {

void step_title(Runtime& rt, const char* label) {
    if (debug_mode(rt)) {
        rt.platform.set_window_title(label);
    }
}

} // namespace

void exec_out(Runtime& rt) {
    Vm& vm = rt.vm;
    // Has to precede the clears below, so that write_exit_files still finds the eternal and global
    // variables filled.
    write_exit_files(vm, rt.persist);
    save_and_close_glyph_cache(rt.text);
    reset_sound_state(rt.sound);
    step_title(rt, "thumbnail");
    free_thumbnail(rt.persist);
    step_title(rt, "eternal");
    vm.eternals.clear();
    step_title(rt, "global");
    vm.globals.clear();
    step_title(rt, "save_global");
    step_title(rt, "save_threadglobal");
    step_title(rt, "save_local");
    free_snapshot(rt.persist);
    step_title(rt, "TOVREL");
    // The loop ends because destroy_thread takes the thread out of vm.threads; a change that left
    // it in the list would hang the exit here.
    while (!vm.threads.empty()) {
        destroy_thread(vm, *vm.threads.back());
    }
    // No thread is left to point to; the voice_record hook tests this pointer for null before
    // using it.
    vm.current = nullptr;
    step_title(rt, "ReleaseSpriteAll");
    release_all_sprites(rt.graphics);
    step_title(rt, "ReleaseEventAll");
    vm.sched.handlers.clear();
    step_title(rt, "FreeTovrelList");
    vm.sched.snapshot.clear();
    vm.sched.snapshot.shrink_to_fit();
    step_title(rt, "RemoveFont");
    unload_fonts(rt.text);
    step_title(rt, "ForExec");
    vm.sched.clock.factor = 1.0;
    vm.sched.clock.base = 0;
    vm.sched.clock.offset = 0;
    vm.sched.clock.turbo = false;
    show_cursor(rt);
    step_title(rt, "ExecOut - END");
}

void release_scripts(Runtime& rt) {
    // Every caller posts the quit message next, and the pump that takes it ends
    // the process before any script instruction runs again.
    rt.vm.objects.clear();
}

void save_window_settings(Runtime& rt) {
    const WindowSettings& w = rt.shell.window;
    write_runtime_setting(rt, Setting::AbnormalTerminateFlg, 0);
    // Taken from the live screen mode, not from saved_full_screen, which holds what was found at
    // start.
    write_runtime_setting(rt, Setting::WinStat, rt.shell.full_screen ? 1 : 0);
    write_runtime_setting(rt, Setting::NANIDO, w.nanido);
    write_runtime_setting(rt, Setting::GameSpeed, w.game_speed);
    write_runtime_setting(rt, Setting::TOPMOST, w.topmost);
    write_runtime_setting(rt, Setting::FullScFreq, w.full_screen_freq);
    write_runtime_setting(rt, Setting::FullScBits, w.full_screen_bits);
    int32_t x = 0;
    int32_t y = 0;
    // In full screen, or when the platform gives no position, the stored WinPosX and WinPosY stay
    // as they were.
    if (!rt.shell.full_screen && rt.platform.window_position(x, y)) {
        write_runtime_setting(rt, Setting::WinPosX, x);
        write_runtime_setting(rt, Setting::WinPosY, y);
    }
}

void release_display(Runtime& rt) {
    step_title(rt, "KATAZUKE");
    leave_full_screen_at_exit(rt);
    clear_front_page(rt.graphics);
    wait_for_movie_library(rt.graphics);
    step_title(rt, "KATAZUKE - END");
}

void emergency_exit(Runtime& rt) {
    write_runtime_setting(rt, Setting::AbnormalTerminateFlg, 0);
    exec_out(rt);
    release_scripts(rt);
    release_display(rt);
    post_quit(rt.pump, 0);
}

void shut_down_cleanly(Runtime& rt) {
    exec_out(rt);
    release_scripts(rt);
    // Must come before release_display, which leaves full screen: WinStat and the position depend
    // on the mode the player was in.
    save_window_settings(rt);
    release_display(rt);
    post_quit(rt.pump, 0);
}

void close_requested(Runtime& rt) {
    // GUIEXITDLG: the game's close event, carried out as a request.
    if (env_int(rt.env, EnvInt::GUIEXITDLG) != 0) {
        post_request(rt, kRequestClose);
        return;
    }
    // Messages are still pumped while the question is open, so a second close can arrive; it
    // returns here instead of opening another box.
    if (rt.shell.closing) {
        return;
    }
    rt.shell.closing = true;
    save_window_settings(rt);
    if (ask_question(rt.boxes, sjis_text("終了してよろしいですか？"))) {
        exec_out(rt);
        release_scripts(rt);
        release_display(rt);
        post_quit(rt.pump, 0);
    } else {
        // The game goes on, so the flag that save_window_settings cleared is set again, flushed so
        // that it survives a crash right after.
        write_runtime_setting(rt, Setting::AbnormalTerminateFlg, 1, true);
        write_runtime_setting(rt, Setting::WinStat, 0, true);
    }
    rt.shell.closing = false;
}

int main_window_handler(void* runtime, const WindowMessage& message) {
    Runtime& rt = *static_cast<Runtime*>(runtime);
    switch (message.message) {
    case kMsgClose:
        close_requested(rt);
        return 1;
    // The debugger's quit asks no question and does not look at GUIEXITDLG.
    case kMsgDebuggerQuit:
        save_window_settings(rt);
        exec_out(rt);
        release_scripts(rt);
        release_display(rt);
        post_quit(rt.pump, 0);
        return 1;
    default:
        return 0;
    }
}

} // namespace tovrel
