#include "shell/run_game.h"

#include "base/cp932.h"
#include "base/text_format.h"
#include "persist/system_request_step.h"
#include "shell/button_calls.h"
#include "shell/config_calls.h"
#include "shell/debug_log_place.h"
#include "shell/display_wiring.h"
#include "shell/env_ranges.h"
#include "shell/fast_read_list.h"
#include "shell/font_select_calls.h"
#include "shell/graphics_wiring.h"
#include "shell/idle_wait.h"
#include "shell/input_handler.h"
#include "shell/leftover_parts.h"
#include "shell/mahjong_wiring.h"
#include "shell/menu_commands.h"
#include "shell/menu_state.h"
#include "shell/message_wiring.h"
#include "shell/movie_wiring.h"
#include "shell/persist_wiring.h"
#include "shell/run_state_reset.h"
#include "shell/runtime_settings.h"
#include "shell/script_compile.h"
#include "shell/settings_calls.h"
#include "shell/shutdown.h"
#include "shell/sound_wiring.h"
#include "shell/startup_steps.h"
#include "shell/subsystem_joins.h"
#include "shell/text_wiring.h"
#include "shell/user_settings_store.h"
#include "storage/name_hash.h"
#include "vm/debug_log.h"
#include "vm/debugger_link.h"
#include "vm/event_handlers.h"
#include "vm/event_names.h"
#include "vm/general_calls.h"
#include "vm/interpreter.h"
#include "vm/random.h"
#include "vm/reporter.h"
#include "vm/scheduler.h"
#include "vm/script_calls.h"
#include "vm/script_loader.h"
#include "vm/thread_list.h"
#include "vm/watch_list.h"

#include <cstdio>
#include <ctime>

namespace tovrel {
namespace {

void log_line(Runtime& rt, std::string_view kind, std::string_view sjis_text) {
    if (rt.options.log) {
        std::string line(kind);
        line += ' ';
        line += to_utf8_or_raw(sjis_text);
        rt.options.log(line);
    }
}

// The box names no file; the log and the terminal say which one and where it
// was looked for.
void log_missing_env_file(Runtime& rt) {
    std::string line = "start-up: " + std::string(kEnvFileName) +
                       " is in none of the groups update, update1-update12, fastdata and "
                       "fastdata1-fastdata12 (folders or .arc archives) of";
    for (const std::filesystem::path& folder : rt.options.game_folders) {
        line += " " + folder.string();
    }
    std::fprintf(stderr, "tovrel: %s\n", line.c_str());
    if (rt.options.log) {
        rt.options.log(line);
    }
}

void detach_debugger(Runtime& rt) {
    if (rt.shell.debugger_attached) {
        rt.shell.debugger_attached = false;
        debugger_detach(rt.vm);
    }
}

void system_end(Runtime& rt) {
    shut_down_cleanly(rt);
    pump_messages(rt.pump);
}

void raise_start_event(Vm& vm, int32_t window_flag, int32_t load_flag) {
    std::vector<Value> args = {int_value(window_flag), string_value(new_string("")),
                               int_value(load_flag)};
    raise_event(vm, find_event("start")->hash, args);
    release(args[1]);
}

void run_init_script(Runtime& rt) {
    Vm& vm = rt.vm;
    reset_run_state(rt);
    load_script_object(vm, "start");
    CodePos init = require_function(vm, name_hash("$init@GLOBAL"));
    start_thread_at(*vm.threads[0], init, {});
    vm.init_phase = true;
    run_scheduler(vm);
    // Sprites, sounds and pages join this once they exist.
    make_handlers_permanent(vm);
    make_graphics_persistent(rt);
    vm.init_phase = false;
}

// The start script or the one set for the next start; false when it has no entry.
bool enter_start_script(Runtime& rt, int32_t load_flag) {
    Vm& vm = rt.vm;
    reset_run_state(rt);
    reload_scripts_if_compiled(rt);
    std::string name = vm.sched.next_start_script;
    std::string shown = name.empty() ? "start.tvs" : name;
    if (name.empty()) {
        name = "start";
    }
    vm.sched.next_start_script.clear();
    ScriptObject* object = load_script_object(vm, name);
    std::optional<CodePos> entry = entry_of(vm, *object, shown);
    if (!entry) {
        return false;
    }
    start_thread_at(*vm.threads[0], *entry, {});
    raise_start_event(vm, 0, load_flag);
    return true;
}

// The debug status bar under the picture; the watch list writes to it.
void show_status_bar(Runtime& rt) {
    rt.platform.show_status_bar(
        "ヘルプ -> バージョン情報で変数のウオッチが可能です　↑この部分にゴミが"
        "出るのはデバッグモードでの仕様です。製品では大丈夫です");
    rt.vm.debug.hooks.set_status_text = [&rt](std::string_view sjis) {
        rt.platform.set_status_text(to_utf8_or_raw(sjis));
    };
}

void open_window(Runtime& rt) {
    int32_t w = env_int(rt.env, EnvInt::CLIENT_WIDTH);
    int32_t h = env_int(rt.env, EnvInt::CLIENT_HEIGHT);
    DesktopArea area = rt.platform.desktop_area();
    PlacementInput in;
    in.win_pos_x = rt.shell.window.win_pos_x;
    in.win_pos_y = rt.shell.window.win_pos_y;
    in.client_width = w;
    in.client_height = h;
    in.save_screen_pos = rt.shell.window.save_screen_pos != 0;
    // The desktop's window manager draws the frame and there is no status bar
    // yet, so the outer size is the client size.
    rt.shell.placement =
        place_window(in, DesktopExtent{area.left, area.top, area.right, area.bottom});
    if (rt.shell.placement.forget_full_screen) {
        rt.shell.window.saved_full_screen = 0;
    }
    if (!rt.platform.create_window(to_utf8_or_raw(rt.boxes.caption), w, h)) {
        fail_fatal(rt.boxes, sjis_text("ウィンドウを作成できませんでした。"), -1);
    }
    if (!rt.shell.placement.default_position) {
        rt.platform.move_window(rt.shell.placement.left, rt.shell.placement.top);
    }
    if (debug_mode(rt)) {
        show_status_bar(rt);
    }
    create_front_page(rt);
}

// The second pass over the fast-read list in debug mode.
void reread_fast_read_list(Runtime& rt) {
    FastReadList list = read_fast_read_list(rt.storage.game_folder);
    // Only a folder the first pass accepted: a refused one is never written.
    if (!list.cache_folder.empty() && !rt.shell.cache_root.empty()) {
        rt.shell.cache_root = to_utf8_or_raw(list.cache_folder);
    }
    if (rt.vm.debug.settings.editor.empty() && !list.editor_command.empty()) {
        rt.vm.debug.settings.editor = list.editor_command;
    }
}

// The queries and switches of the general calls that the shell answers.
void wire_general_hooks(Runtime& rt) {
    GeneralHooks& h = rt.vm.general.hooks;
    h.client_width = [&rt] { return rt.graphics.scene.client_width; };
    h.client_height = [&rt] { return rt.graphics.scene.client_height; };
    h.difficulty = [&rt] { return rt.shell.window.nanido; };
    h.game_speed = [&rt] { return rt.shell.window.game_speed; };
    rt.vm.sched.hooks.store_fast_mode = [&rt](Vm&, int32_t value) {
        write_named_setting(rt, "FastModeFlg_AR", value);
    };
}

} // namespace

void pump_once(Runtime& rt) {
    // Also while no frame is drawn (the redraw lock): the window as it stands.
    take_due_screenshots(rt);
    show_sound_boxes(rt);
    if (rt.shell.debugger_attached) {
        debugger_poll(rt.vm);
    }
    if (rt.options.run_for_ms != 0 &&
        rt.platform.now_ms() - rt.shell.started_ms >= rt.options.run_for_ms) {
        rt.options.run_for_ms = 0;
        shut_down_cleanly(rt);
    }
    poll_joystick(rt);
    pump_messages(rt.pump);
}

void wire_runtime(Runtime& rt) {
    Vm& vm = rt.vm;
    register_vm_calls(vm.syscalls);
    register_general_calls(vm.syscalls);
    register_settings_calls(vm.syscalls);
    register_input_calls(vm.syscalls);
    register_button_calls(vm.syscalls);
    register_config_calls(vm.syscalls);
    register_font_select_calls(vm.syscalls);
    wire_graphics(rt);
    wire_text(rt);
    wire_mahjong(rt);
    wire_message_window(rt);
    wire_persist(rt);
    wire_buttons(rt);
    wire_sound(rt);
    wire_general_hooks(rt);

    Scheduler& s = vm.sched;
    s.settings.virtual_clock = rt.options.virtual_clock;
    s.hooks.pump = [&rt](Vm&) { pump_once(rt); };
    s.hooks.system_end = [&rt](Vm&) { system_end(rt); };
    s.hooks.refresh_watch = [](Vm& v) { refresh_watch(v); };
    wire_idle_wait(rt);
    // Once a compile is done the game starts over instead.
    s.hooks.system_requests = [&rt](Vm& v) {
        return rt.shell.compile.reload ? kSchedulerStartOver
                                       : run_system_request_step(v, rt.persist);
    };

    vm.debug.hooks.pump = [&rt] { pump_messages(rt.pump); };
    vm.debug.hooks.quit = [&rt] { post_message(rt.pump, kMsgDebuggerQuit); };
    rt.storage.pump = [&rt] { pump_messages(rt.pump); };

    rt.boxes.emergency_exit = [&rt] {
        emergency_exit(rt);
        detach_debugger(rt);
    };
    rt.pump.end_process = [&rt](int code) {
        detach_debugger(rt);
        rt.platform.exit_process(code);
    };
    // Settings changed since the last flushed value reach the file at any end.
    rt.platform.at_exit = [&rt] { settings_flush(rt.settings); };
    wire_main_menu(rt);

    if (rt.options.log) {
        rt.boxes.observe = [&rt](std::string_view kind, std::string_view text, BoxAnswer answer) {
            std::string line = "box " + std::string(kind) + " " + to_utf8_or_raw(text) + " -> " +
                               box_answer_name(answer);
            rt.options.log(line);
        };
        vm.hooks.report = [&rt](Vm& v, std::string_view message) {
            log_line(rt, "report", locate_message(v, message));
        };
    }
    // In debug mode the terminal sees the debug log too, for an author who
    // started the game there.
    vm.debug.hooks.log_line = [&rt](std::string_view text) {
        log_line(rt, "debug", text);
        if (debug_mode(rt)) {
            std::fprintf(stderr, "tovrel: %s\n", to_utf8_or_raw(text).c_str());
        }
    };
    join_subsystems(rt);
}

void start_game(Runtime& rt) {
    Vm& vm = rt.vm;
    rt.shell.started_ms = rt.platform.now_ms();
    // COM, the common controls and the screen saver are Windows' own; the
    // headless clock seeds with its own time so that runs repeat.
    seed_random(vm.general, rt.options.virtual_clock ? static_cast<uint32_t>(rt.platform.now_ms())
                                                     : static_cast<uint32_t>(std::time(nullptr)));
    rt.storage.discard_cache = false;

    if (!find_game_folder(rt)) {
        log_missing_env_file(rt);
        fail_fatal(rt.boxes, sjis_text("起動に必要なファイルが不足しています。"), -1);
    }
    // Files that scripts name relative to the game are found from here.
    std::error_code ec;
    std::filesystem::current_path(rt.storage.game_folder, ec);
    read_game_settings(rt);
    std::vector<std::string> env_reports = keep_env_in_range(rt.env);
    Scheduler& s = vm.sched;
    s.settings.no_update_on_wait0 = env_int(rt.env, EnvInt::NOUPDATEONWAIT0);
    s.settings.max_fps = env_int(rt.env, EnvInt::MAX_FPS);
    s.settings.agg_skip = env_int(rt.env, EnvInt::AGGSKIP);

    // The message to other programs' start-up windows is for Windows' own
    // shell windows; there is none here.
    switch (take_instance_lock(rt)) {
    case InstanceLockResult::Acquired:
        break;
    case InstanceLockResult::AlreadyRunning:
        show_error(rt.boxes, sjis_text("既に起動中です"));
        rt.platform.exit_process(0);
    case InstanceLockResult::Failed:
        // Without the lock a second copy could run unseen; say why and stop.
        fail_fatal(rt.boxes, sjis_text("多重起動防止のロックファイルを作成できませんでした。"), -1);
    }
    remove_leftover_temporaries(rt.settings);
    remove_leftover_parts(rt);
    check_abnormal_end(rt);
    // The "NAMECACHE" notice while the folders are read.
    if (debug_mode(rt)) {
        rt.platform.show_notice("BOOTING TOVREL...", "フォルダ情報の読み込み中…");
    }
    pump_messages(rt.pump);
    register_game_groups(rt);
    if (debug_mode(rt)) {
        rt.platform.close_notice();
        pump_messages(rt.pump);
    }

    register_window_handler(rt.pump.chain, {main_window_handler, &rt});
    register_window_handler(rt.pump.chain, {menu_window_handler, &rt});
    register_window_handler(rt.pump.chain, {compile_window_handler, &rt});
    wire_input(rt);
    wire_display(rt);
    read_window_settings(rt);
    place_debug_log(rt);
    for (const std::string& line : env_reports) {
        append_debug_log(vm, line);
    }
    open_window(rt);
    start_main_menu(rt);
    int32_t fit = read_runtime_setting(rt, Setting::FullScreenFit);
    write_runtime_setting(rt, Setting::FullScreenFit, fit);
    rt.shell.window.full_screen_fit = fit;
    start_display(rt);

    if (!rt.options.debugger_socket.empty()) {
        rt.shell.debugger_attached = debugger_attach(vm, rt.options.debugger_socket);
    }
    if (debug_mode(rt)) {
        reread_fast_read_list(rt);
    }
    start_text(rt);
    start_message_window(rt);
    start_persist(rt);
    start_sound(rt);
    load_user_settings(rt);
    set_picture_budget(rt, available_physical_memory());
    // FFmpeg loads on its own thread from here: a thread started while it
    // loads waits for the loader's lock, so the others are started first.
    start_movies(rt);
    run_init_script(rt);
    restore_saved_full_screen(rt);
}

void run_main_loop(Runtime& rt) {
    rt.shell.compile.main_loop = true;
    bool fresh = true;
    for (;;) {
        if (fresh && !enter_start_script(rt, 0)) {
            return;
        }
        int code = run_scheduler(rt.vm);
        return_to_start_page(rt);
        if (code == kSchedulerLoadGame) {
            // Thread 0 comes back at its save point once the start event ran.
            load_saved_game(rt);
            raise_start_event(rt.vm, rt.persist.loaded_window_flag, 1);
            fresh = false;
            continue;
        }
        if (code != kSchedulerStartOver) {
            return;
        }
        fresh = true;
    }
}

void run_game(Runtime& rt) {
    wire_runtime(rt);
    start_game(rt);
    run_main_loop(rt);
    shut_down_cleanly(rt);
    pump_messages(rt.pump);
    rt.platform.exit_process(0);
}

} // namespace tovrel
