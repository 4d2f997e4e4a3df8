/*
 * Prunes the main menu to what the env flags and stored settings permit, then keeps its check
 * marks and enabled states in step with the runtime. start_main_menu picks the variant, loads its
 * sections, adjusts them and ends in refresh_menu, which hands the bar to the platform.
 * wire_main_menu lets the scheduler ask for later refreshes and turns a pending return to the
 * title into a start-over.
 */
#include "shell/menu_state.h"

#include "base/sjis.h"
#include "shell/runtime_settings.h"
#include "vm/scheduler.h"

namespace tovrel {
namespace {

void remove_items(MainMenu& m, std::initializer_list<int32_t> ids) {
    for (int32_t id : ids) {
        remove_menu_item(m, id);
    }
}

void grey_items(MainMenu& m, std::initializer_list<int32_t> ids) {
    for (int32_t id : ids) {
        grey_menu_item(m, id);
    }
}

void adjust_by_settings(Runtime& rt) {
    MainMenu& m = rt.shell.menu;
    const EnvSettings& env = rt.env;
    if (sjis::equals_nocase(env_string(env, EnvText::HELP_FILE), "none")) {
        remove_items(m, {40028});
    }
    if (env_int(env, EnvInt::LOADSAVEDISABLE) == 1) {
        grey_items(m, {40009, 40011, 40010, 40012});
    }
    if (env_int(env, EnvInt::NOSAVEAS) == 1) {
        remove_items(m, {40011, 40012});
    }
    // The item goes when both flags are 0; either one alone keeps it.
    if (env_int(env, EnvInt::QORMENU) == 0 && env_int(env, EnvInt::RETLASTSEL_ENABLE) == 0) {
        remove_items(m, {40047});
    }
    if (env_int(env, EnvInt::FONTSEL) == 0) {
        remove_items(m, {40035});
    }
    if (env_int(env, EnvInt::VOICESEL) == 0) {
        remove_items(m, {40038});
    }
    if (int32_t joy = env_int(env, EnvInt::JOYUSE); joy == 0) {
        remove_items(m, {40039});
    } else if (read_runtime_setting(rt, Setting::JoyUse) != 0) {
        // The stored setting decides whether the joystick starts on, the env value decides the
        // mode: JOYUSE 2 with a stored 1 sets mode 2.
        set_joystick_device_mode(rt.shell.joystick, joy);
    }
    if (env_int(env, EnvInt::CAPTUREDISABLE) == 1) {
        grey_items(m, {40007});
    }
    if (env_int(env, EnvInt::FNDISABLE) == 1) {
        remove_items(m, {40014, 40013, 40008, 40030});
    }
    if (env_int(env, EnvInt::WIDEMODEMENU) == 0) {
        remove_items(m, {40049});
    }
    check_menu_item(m, 40049, read_runtime_setting(rt, Setting::WideMode) != 0);
    int32_t abnormal = read_runtime_setting(rt, Setting::AbnormalMovieTerminateFlg);
    if (abnormal == 0 && read_runtime_setting(rt, Setting::MovieDisableMenu) == 0) {
        remove_items(m, {40040});
    } else {
        // Stored so that the item stays on later starts: once the abnormal flag was seen non-zero,
        // this 1 keeps the item from being removed after the flag is back to 0.
        write_runtime_setting(rt, Setting::MovieDisableMenu, 1);
        check_menu_item(m, 40040, abnormal != 0);
    }
    if (!debug_mode(rt)) {
        remove_items(m, {40037});
    }
}

} // namespace

void start_main_menu(Runtime& rt) {
    MainMenu& m = rt.shell.menu;
    m.variant = choose_menu_variant(rt.env);
    m.sections = menu_resource(m.variant);
    adjust_by_settings(rt);
    refresh_menu(rt);
}

void refresh_menu(Runtime& rt) {
    MainMenu& m = rt.shell.menu;
    // Before start_main_menu has loaded the sections there is no bar to update or show.
    if (m.sections.empty()) {
        return;
    }
    bool full = rt.shell.full_screen;
    check_menu_item(m, 40002, full);
    check_menu_item(m, 40003, !full);
    bool save = !m.hooks.save_allowed || m.hooks.save_allowed();
    for (int32_t id : {40009, 40011, 40045}) {
        enable_menu_item(m, id, save);
    }
    check_menu_item(m, 40029, rt.shell.window.topmost != 0);
    enable_menu_item(m, 40048, rt.vm.sched.skip.next_choice);
    enable_menu_item(m, 40047, rt.vm.sched.skip.prev_choice);
    // The ids are consecutive, so nanido 2 checks 40020 and clears the other four; a value outside
    // 0 to 4 clears all five.
    for (int32_t i = 0; i <= 4; ++i) {
        check_menu_item(m, 40018 + i, rt.shell.window.nanido == i);
    }
    for (int32_t i = 0; i <= 3; ++i) {
        check_menu_item(m, 40023 + i, rt.shell.window.game_speed == i);
    }
    check_menu_item(m, 40039, rt.shell.joystick.device_mode != 0);
    rt.platform.set_menu_bar(menu_bar_view(m));
}

void wire_main_menu(Runtime& rt) {
    SchedulerHooks& h = rt.vm.sched.hooks;
    h.refresh_choice_menu = [&rt](Vm&) { refresh_menu(rt); };
    // Copied before the hook is replaced, because the new one passes requests on to it; a hook set
    // after this call would drop the title check.
    std::function<int(Vm&)> requests = h.system_requests;
    h.system_requests = [&rt, requests](Vm& vm) {
        if (rt.shell.menu.return_to_title) {
            rt.shell.menu.return_to_title = false;
            return kSchedulerStartOver;
        }
        return requests ? requests(vm) : 0;
    };
}

} // namespace tovrel
