/*
 * Carries out menu choices and function keys. menu_window_handler passes window messages to
 * run_menu_command, function_key or alt_function_key, which often end in the same helpers.
 * Dialogs, toggles and captures run at once, while saves, loads and jumps between choices are only
 * posted as system requests for later. The toggles change their state or setting first and call
 * refresh_menu last, so that the menu is rebuilt from the new values.
 */
#include "shell/menu_commands.h"

#include "base/cp932.h"
#include "base/sjis.h"
#include "base/text_format.h"
#include "graphics/front_capture.h"
#include "graphics/view.h"
#include "shell/config_dialogs.h"
#include "shell/help_file.h"
#include "shell/menu_state.h"
#include "shell/runtime_settings.h"
#include "vm/debug_log.h"
#include "vm/editor_launch.h"
#include "vm/skip_modes.h"

#include <cstdio>

namespace tovrel {
namespace {

constexpr int32_t kVkPageUp = 33;
constexpr int32_t kVkF1 = 112;
// Keep equal to the constant of the same name in input_state.cpp: skip_toggle tests this window
// and count_suppressed_press then tests its own.
constexpr int32_t kSuppressionWindowMs = 350;

int32_t clock_now(const Runtime& rt) {
    return rt.vm.sched.clock.now;
}

// A key press and release through the message queue, as a synthesised key
// comes back from the desktop.
void synthesise_key(Runtime& rt, int32_t vk) {
    // The press has to be queued first; the other way round the key would stay down after its
    // release.
    post_message(rt.pump, kMsgKeyDown, vk);
    post_message(rt.pump, kMsgKeyUp, vk);
}

// The position the debugger and the about box name: the running thread's,
// else the main thread's.
const Frame* current_frame(const Runtime& rt) {
    const ScriptThread* t = rt.vm.current;
    // A current thread with no frames counts as none, so the main thread is tried next.
    if ((!t || t->frames.empty()) && !rt.vm.threads.empty()) {
        t = rt.vm.threads[0].get();
    }
    // Still null when there are no threads at all, so callers must test the result.
    if (!t || t->frames.empty() || !t->frames.back().pos.object) {
        return nullptr;
    }
    // Points into the thread's own frames, so it must be used before the script runs on.
    return &t->frames.back();
}

void capture_screen_command(Runtime& rt) {
    std::string folder;
    reg_read_string(rt.settings, "CapFolder", "", 260, folder);
    std::string name =
        debug_mode(rt) ? rt.boxes.caption : env_string(rt.env, EnvText::CAPTURE_NAME);
    std::optional<std::filesystem::path> chosen = capture_front_page(
        rt.graphics, rt.vm, folder, name, visible_page_rect(rt.graphics.scene.view));
    // With no path chosen, the remembered CapFolder stays as it was.
    if (chosen) {
        reg_write_string(rt.settings, "CapFolder", to_cp932_or_raw(chosen->string()));
    }
}

void about_box(Runtime& rt) {
    if (debug_mode(rt)) {
        if (const Frame* f = current_frame(rt)) {
            // Large enough for any 32-bit line number: the longest, -2147483648, takes 11
            // characters, with two brackets and the final zero 14.
            char line[16];
            std::snprintf(line, sizeof line, "(%d)", f->line);
            rt.platform.set_window_title(to_utf8_or_raw(f->pos.object->name) + line);
        }
    }
    open_config_dialog(rt, debug_mode(rt) ? "ABOUTDIALOG_DEBUG" : "ABOUTDIALOG");
}

void return_to_title(Runtime& rt) {
    // Nothing has changed yet at this point, so a refusal leaves the game as it was.
    if (!ask_question(rt.boxes, sjis_text("タイトルに戻ります。よろしいですか？"))) {
        return;
    }
    if (rt.shell.menu.hooks.close_movie) {
        rt.shell.menu.hooks.close_movie();
    }
    // Only a flag is set here; the script is not stopped inside this call.
    rt.shell.menu.return_to_title = true;
}

void toggle_topmost(Runtime& rt) {
    // Any non-zero value counts as on and becomes 0.
    rt.shell.window.topmost = rt.shell.window.topmost != 0 ? 0 : 1;
    rt.platform.set_topmost(rt.shell.window.topmost != 0);
    refresh_menu(rt);
}

void toggle_joystick(Runtime& rt) {
    JoystickState& j = rt.shell.joystick;
    // Switching on takes the mode from JOYUSE, not the one in use before: with JOYUSE 2, mode 1
    // goes to 0 and comes back as 2. With JOYUSE 0 it stays off.
    set_joystick_device_mode(j, j.device_mode != 0 ? 0 : env_int(rt.env, EnvInt::JOYUSE));
    write_runtime_setting(rt, Setting::JoyUse, j.device_mode);
    refresh_menu(rt);
}

void toggle_movies(Runtime& rt) {
    int32_t flag = read_runtime_setting(rt, Setting::AbnormalMovieTerminateFlg) != 0 ? 0 : 1;
    write_runtime_setting(rt, Setting::AbnormalMovieTerminateFlg, flag);
    check_menu_item(rt.shell.menu, 40040, flag != 0);
    refresh_menu(rt);
}

void toggle_wide_mode(Runtime& rt) {
    // The subtraction swaps 0 and 1 and relies on the setting holding one of them, while
    // toggle_movies takes any non-zero value as on.
    int32_t wide = 1 - read_runtime_setting(rt, Setting::WideMode);
    write_runtime_setting(rt, Setting::WideMode, wide);
    check_menu_item(rt.shell.menu, 40049, wide != 0);
    // Posted after the setting is written, so whoever serves the request reads the new value.
    post_request(rt, kRequestWideChanged);
    refresh_menu(rt);
}

void set_difficulty(Runtime& rt, int32_t value) {
    rt.shell.window.nanido = value;
    refresh_menu(rt);
}

void set_game_speed(Runtime& rt, int32_t value) {
    rt.shell.window.game_speed = value;
    refresh_menu(rt);
}

void screen_mode(Runtime& rt, bool full) {
    // Here the switch waits as a request and the menu is not refreshed; otherwise the hook runs at
    // once and the refresh follows it.
    if (env_int(rt.env, EnvInt::IGNORESCREENMODE) != 0) {
        post_request(rt, full ? kRequestFullScreen : kRequestWindowMode);
        return;
    }
    // Both choices are members of the same type, so this refers to the hook itself without copying
    // it.
    const std::function<void()>& f =
        full ? rt.shell.menu.hooks.enter_full_screen : rt.shell.menu.hooks.enter_window_mode;
    if (f) {
        f();
    }
    refresh_menu(rt);
}

void open_error_log(Runtime& rt) {
    rt.platform.open_url(debug_log_path(rt.vm).string());
}

void open_current_source(Runtime& rt) {
    if (const Frame* f = current_frame(rt)) {
        open_source_in_editor(rt.vm, *f->pos.object, f->line);
    }
}

// Among the function keys only the F2 save asks this; the menu's save relies on its item being
// enabled.
bool saving_allowed(const Runtime& rt) {
    return !rt.shell.menu.hooks.save_allowed || rt.shell.menu.hooks.save_allowed();
}

// Stops F6 to F9 only; help, save, load and capture ignore it.
bool fn_disabled(const Runtime& rt) {
    return env_int(rt.env, EnvInt::FNDISABLE) != 0;
}

// "C" in debug mode: the message window's text so far, twice a line end.
void copy_message_text(Runtime& rt) {
    constexpr size_t kBufferBytes = 8192;
    MainMenu& m = rt.shell.menu;
    std::string text = rt.shell.menu.hooks.message_text ? rt.shell.menu.hooks.message_text() : "";
    text += "\r\n\r\n";
    // The text is added whole or not at all: with 8000 bytes held, 191 more fit, line ends
    // included, but 192 do not. The clipboard then gets the earlier text again.
    if (m.copied_text.size() + text.size() < kBufferBytes) {
        m.copied_text += text;
    }
    rt.platform.set_clipboard_text(to_utf8_or_raw(m.copied_text));
}

// Gives the Bex menu its own key layout by renaming keys before function_key looks at them: F1
// becomes F12, F2 F4, F3 F9, F4 F2, F5 F3 and F12 F10. So F4 saves and F5 loads, while F2 and F12
// land on numbers with no action there.
int32_t bex_key(int32_t vk) {
    switch (vk - kVkF1 + 1) {
    case 1:
        return kVkF1 + 11;
    case 2:
        return kVkF1 + 3;
    case 3:
        return kVkF1 + 8;
    case 4:
        return kVkF1 + 1;
    case 5:
        return kVkF1 + 2;
    case 12:
        return kVkF1 + 9;
    default:
        return vk;
    }
}

} // namespace

void post_request(Runtime& rt, int32_t code) {
    // The lock state at the moment of posting goes along with the code, for menu choices and keys
    // alike.
    post_system_request(rt.vm.requests, code, rt.shell.input.locked);
}

void skip_toggle(Runtime& rt, int32_t mode) {
    InputState& in = rt.shell.input;
    int32_t now = clock_now(rt);
    // A skip command counts as a middle press while that button is suppressed: armed at 1000 with
    // countdown 3, a toggle at 1200 leaves 2 and restarts the 350 ms from 1200. Otherwise the
    // suppression ends for all buttons. The skip mode is set either way.
    if ((in.suppression.mask & 4) != 0 && now - in.suppression.last_time < kSuppressionWindowMs) {
        count_suppressed_press(in, kCodeMiddle, now);
    } else {
        in.suppression.mask = 0;
    }
    set_skip_mode(rt.vm, mode);
}

void run_menu_command(Runtime& rt, int32_t id) {
    switch (id) {
    case 40001:
        // Posted, so that closing from the menu takes the same route as any other close message.
        post_message(rt.pump, kMsgClose);
        break;
    case 40002:
        screen_mode(rt, true);
        break;
    case 40003:
        screen_mode(rt, false);
        break;
    case 40004:
        about_box(rt);
        break;
    case 40005:
        open_config_dialog(rt, "SPEEDCONFIG");
        break;
    case 40006:
        open_config_dialog(rt, "VOLUMECONFIG");
        break;
    case 40007:
        capture_screen_command(rt);
        break;
    case 40008:
        skip_toggle(rt, 4);
        break;
    case 40009:
        post_request(rt, kRequestSave);
        break;
    case 40010:
        // Choosing load again while a load is being carried out posts nothing.
        if (rt.vm.requests.in_progress != kRequestLoad) {
            post_request(rt, kRequestLoad);
        }
        break;
    case 40011:
        post_request(rt, kRequestSaveAs);
        break;
    case 40012:
        post_request(rt, kRequestLoadByName);
        break;
    case 40013:
        skip_toggle(rt, 2);
        break;
    case 40014:
        skip_toggle(rt, 3);
        break;
    case 40015:
        synthesise_key(rt, kVkPageUp);
        break;
    case 40017:
        return_to_title(rt);
        break;
    case 40018:
    case 40019:
    case 40020:
    case 40021:
    case 40022:
        // The ids must stay consecutive, since the offset is the value: 40018 to 40022 give 0 to
        // 4, so 40020 sets 2.
        set_difficulty(rt, id - 40018);
        break;
    case 40023:
    case 40024:
    case 40025:
    case 40026:
        // In the same way 40023 to 40026 give speeds 0 to 3.
        set_game_speed(rt, id - 40023);
        break;
    case 40028:
        open_help_file(rt);
        break;
    case 40029:
        toggle_topmost(rt);
        break;
    case 40030:
        // The request goes out when NOCONFIG is non-zero, which the name does not suggest; F9 uses
        // the same test.
        if (env_int(rt.env, EnvInt::NOCONFIG) != 0) {
            post_request(rt, kRequestConfiguration);
        }
        break;
    case 40034:
        open_config_dialog(rt, "SCREENOPTION");
        // Applies the stored topmost state to the window again once the dialog call returns.
        rt.platform.set_topmost(rt.shell.window.topmost != 0);
        break;
    case 40035:
        open_config_dialog(rt, "SELFONT");
        break;
    case 40037:
        open_error_log(rt);
        break;
    case 40038:
        open_config_dialog(rt, "VOICE_SETUP");
        break;
    case 40039:
        toggle_joystick(rt);
        break;
    case 40040:
        toggle_movies(rt);
        break;
    case 40041:
        open_config_dialog(rt, "USERSUPPORT");
        break;
    case 40042:
        post_request(rt, kRequestHelp);
        break;
    case 40045:
        post_request(rt, kRequestQuickSave);
        break;
    case 40046:
        post_request(rt, kRequestQuickLoad);
        break;
    case 40047:
        post_request(rt, kRequestPreviousChoice);
        break;
    case 40048:
        post_request(rt, kRequestNextChoice);
        break;
    case 40049:
        toggle_wide_mode(rt);
        break;
    case 40050:
        open_config_dialog(rt, "EXTRASETUP");
        break;
    default:
        break;
    }
}

void function_key(Runtime& rt, int32_t vk) {
    bool bex = rt.shell.menu.variant == MenuVariant::Bex;
    // Has to come before the renaming: bex_key turns F3 into F9, so a later test would catch both
    // keys.
    if (bex && vk == kVkF1 + 8) {
        post_request(rt, kRequestPreviousChoice);
        return;
    }
    if (bex) {
        vk = bex_key(vk);
    }
    // The virtual-key code of a letter key is its capital letter; bex_key passes it through
    // unchanged.
    if (vk == 'C') {
        if (debug_mode(rt)) {
            copy_message_text(rt);
        }
        return;
    }
    // Gives the number on the key: 112 becomes 1 and 123 becomes 12. Other keys fall outside the
    // cases and do nothing.
    switch (vk - kVkF1 + 1) {
    case 1:
        open_help_file(rt);
        break;
    case 2:
        if (saving_allowed(rt)) {
            post_request(rt, kRequestSave);
        }
        break;
    case 3:
        post_request(rt, kRequestLoad);
        break;
    case 5:
        if (env_int(rt.env, EnvInt::CAPTUREDISABLE) == 0) {
            capture_screen_command(rt);
        }
        break;
    case 6:
        if (!fn_disabled(rt)) {
            skip_toggle(rt, 3);
        }
        break;
    case 7:
        if (!fn_disabled(rt)) {
            skip_toggle(rt, 2);
        }
        break;
    case 8:
        // Tested before the variant, so it blocks the Page Up of the Luma menu as well as the
        // skip.
        if (fn_disabled(rt)) {
            break;
        }
        if (rt.shell.menu.variant == MenuVariant::Luma) {
            synthesise_key(rt, kVkPageUp);
        } else {
            skip_toggle(rt, 4);
        }
        break;
    case 9:
        if (!fn_disabled(rt) && env_int(rt.env, EnvInt::NOCONFIG) != 0) {
            post_request(rt, kRequestConfiguration);
        }
        break;
    case 11:
        open_current_source(rt);
        break;
    case 12:
        post_request(rt, kRequestHelp);
        break;
    default:
        break;
    }
}

void alt_function_key(Runtime& rt, int32_t vk) {
    const EnvSettings& env = rt.env;
    // One of these settings is enough to switch off both Alt keys, F2 for saving under a name and
    // F3 for loading by one.
    if (env_int(env, EnvInt::LUMAMENU) != 0 || env_int(env, EnvInt::BEXMENU) != 0 ||
        env_int(env, EnvInt::NOSAVEAS) != 0 || env_int(env, EnvInt::QORMENU) != 0) {
        return;
    }
    if (vk == kVkF1 + 1) {
        post_request(rt, kRequestSaveAs);
    } else if (vk == kVkF1 + 2) {
        post_request(rt, kRequestLoadByName);
    }
}

int menu_window_handler(void* runtime, const WindowMessage& m) {
    // The handler must be registered with a Runtime as its context, since the cast cannot check
    // it.
    Runtime& rt = *static_cast<Runtime*>(runtime);
    switch (m.message) {
    case kMsgKeyDown:
        function_key(rt, static_cast<int32_t>(m.wparam));
        // Keys return 0 even when they were acted on; commands return 1 even when the item was
        // refused.
        return 0;
    case kMsgSysKeyDown:
        alt_function_key(rt, static_cast<int32_t>(m.wparam));
        return 0;
    case kMsgCommand:
        // Only what the menu offers can be chosen.
        if (menu_item_enabled(rt.shell.menu, static_cast<int32_t>(m.wparam))) {
            run_menu_command(rt, static_cast<int32_t>(m.wparam));
        }
        return 1;
    case kMsgInitMenu:
        // Brings checks and enabled items up to date as the menu opens, for state that changed
        // without a refresh.
        refresh_menu(rt);
        return 1;
    default:
        return 0;
    }
}

} // namespace tovrel
