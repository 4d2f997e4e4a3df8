/*
 * Gives scripts their access to the player's settings. register_config_calls hands the kCalls
 * table to the syscall table, and from then on a script's call lands in one of the handlers here.
 * A handler finds the runtime through the call's VM; getters pass through answer and plain setters
 * through change, which hold the check for a missing runtime. Settings with a member in
 * UserSettings are read from memory and set in both memory and the settings store, while the
 * failsafe values go to the store each time.
 */
#include "shell/config_calls.h"

#include "base/sjis.h"
#include "shell/config_dialogs.h"
#include "shell/runtime_settings.h"
#include "sound/sound_channels.h"
#include "vm/call_args.h"
#include "vm/vm.h"

#include <algorithm>

namespace tovrel {
namespace {

// A label or caption keeps 127 bytes and its terminator.
constexpr size_t kLabelBytes = 127;

// Null when the VM has no input state or that state has no owner, so callers must test the result
// before using it.
Runtime* runtime_of(const SyscallArgs& call) {
    return call.vm.input ? call.vm.input->owner : nullptr;
}

// The runtime's answer, 0 without one.
template <typename Answer> SyscallResult answer(const SyscallArgs& call, Answer get) {
    // get runs only when there is a runtime, so the getters' lambdas take a reference and need no
    // check of their own.
    Runtime* rt = runtime_of(call);
    return done_int(call, rt ? get(*rt) : 0);
}

// Changes with the call's first argument; the result is 0.
template <typename Change> SyscallResult change(const SyscallArgs& call, Change set) {
    if (Runtime* rt = runtime_of(call)) {
        set(*rt, int_arg(call, 1));
    }
    // The script gets the same 0 whether or not the change was made.
    return done_int(call, 0);
}

// Empties all N slots before filling them, so a call with fewer arguments than the last one leaves
// no old text behind. With N at 4 and two arguments, slots 0 and 1 get text and slots 2 and 3 end
// up empty.
template <size_t N> void copy_texts(const SyscallArgs& call, std::array<std::string, N>& texts) {
    for (std::string& text : texts) {
        text.clear();
    }
    // Arguments past the N-th are ignored, which keeps the index below within the array.
    int32_t count = std::min<int32_t>(call.count, int32_t(N));
    // Arguments count from 1 and slots from 0, so argument 1 fills slot 0.
    for (int32_t k = 1; k <= count; ++k) {
        texts[size_t(k - 1)] = sjis::cut_to_bytes(text_arg(call, k), kLabelBytes);
    }
}

SyscallResult voice_setup(const SyscallArgs& call) {
    if (Runtime* rt = runtime_of(call)) {
        copy_texts(call, rt->shell.user.voice_labels);
    }
    return done_int(call, 0);
}

SyscallResult voice_setup_caption(const SyscallArgs& call) {
    if (Runtime* rt = runtime_of(call)) {
        copy_texts(call, rt->shell.user.voice_captions);
    }
    return done_int(call, 0);
}

SyscallResult voice_setup_get(const SyscallArgs& call) {
    // An index out of range is pulled to the nearest label: -1 reads level 0, and kVoiceLabels or
    // more reads the last one.
    int32_t n = std::clamp(int_arg(call, 1), 0, kVoiceLabels - 1);
    return answer(call, [n](Runtime& rt) {
        const UserSettings& u = rt.shell.user;
        // While talk_female is 0 the answer is 0 whatever the level holds; the level itself is
        // left alone and shows again once the switch is on.
        return u.talk_female != 0 ? u.voice_levels[size_t(n)] : 0;
    });
}

// The name must match an entry of kDialogs in config_dialogs.cpp. The dialog's outcome is dropped,
// so the script gets 0 after OK, after Cancel and when no dialog opened.
SyscallResult dialog(const SyscallArgs& call, std::string_view name) {
    if (Runtime* rt = runtime_of(call)) {
        open_config_dialog(*rt, name);
    }
    return done_int(call, 0);
}

SyscallResult config_dialog(const SyscallArgs& call) {
    return dialog(call, "CONFIG_ALL");
}

SyscallResult sound_dialog(const SyscallArgs& call) {
    return dialog(call, "VOLUMECONFIG");
}

SyscallResult speed_dialog(const SyscallArgs& call) {
    return dialog(call, "SPEEDCONFIG");
}

// The user setting's value.
template <int32_t UserSettings::*Field> SyscallResult get_user(const SyscallArgs& call) {
    return answer(call, [](Runtime& rt) { return rt.shell.user.*Field; });
}

// Sets the user setting and stores it; a volume is applied to the playing
// stream of its kind first.
template <int32_t UserSettings::*Field, Setting Stored, bool Volume = false>
SyscallResult set_user(const SyscallArgs& call) {
    // The value is taken as given, with no range check; slider_position limits only what a slider
    // shows. The member is set before apply_user_volume, which is passed the sound state but not
    // the new value.
    return change(call, [](Runtime& rt, int32_t v) {
        rt.shell.user.*Field = v;
        if (Volume) {
            apply_user_volume(rt.sound);
        }
        write_runtime_setting(rt, Stored, v);
    });
}

// The values that live only in the settings store.
template <Setting Stored> SyscallResult get_stored(const SyscallArgs& call) {
    return answer(call, [](Runtime& rt) { return read_runtime_setting(rt, Stored); });
}

template <Setting Stored> SyscallResult set_stored(const SyscallArgs& call) {
    // No copy is kept in UserSettings, so get_stored sees the new value by reading the store
    // again.
    return change(call, [](Runtime& rt, int32_t v) { write_runtime_setting(rt, Stored, v); });
}

// The speed record of the message window wins while it is set.
SyscallResult speed_get_text(const SyscallArgs& call) {
    return answer(call, [](Runtime& rt) {
        // -1 marks the window's speed as unset. With moji_speed at 1200, -1 gives 1200, but 0
        // counts as set and gives 0. speed_set_text changes moji_speed alone, so a read after it
        // can still return the window's speed.
        int32_t own = rt.text.window.console.speed;
        return own != -1 ? own : rt.shell.user.moji_speed;
    });
}

using U = UserSettings;

// The strings are the names the calls are registered under. In a set_user row the member and the
// Setting must belong together, since nothing checks the pair; the final true marks a volume.
constexpr SyscallRegistration kCalls[] = {
    {"voice_setup", voice_setup},
    {"voice_setup_caption", voice_setup_caption},
    {"voice_setup_get", voice_setup_get},
    {"config_dialog", config_dialog},
    {"sound_dialog", sound_dialog},
    {"speed_dialog", speed_dialog},
    {"speed_get_effect", get_user<&U::effect_speed>},
    {"speed_get_auto", get_user<&U::auto_speed>},
    {"speed_get_text", speed_get_text},
    {"speed_set_effect", set_user<&U::effect_speed, Setting::EffectSpeed>},
    {"speed_set_text", set_user<&U::moji_speed, Setting::MojiSpeed>},
    {"speed_set_auto", set_user<&U::auto_speed, Setting::AutoSpeed>},
    {"volume_set_music", set_user<&U::music_volume, Setting::MusicVolume, true>},
    {"volume_set_voice", set_user<&U::voice_volume, Setting::VoiceVolume, true>},
    {"volume_set_sound", set_user<&U::sound_volume, Setting::SoundVolume, true>},
    {"voice_get_male", get_user<&U::talk_male>},
    {"voice_get_female", get_user<&U::talk_female>},
    {"voice_get_continue", get_user<&U::voice_continue>},
    {"voice_get_panning", get_user<&U::voice_panning>},
    {"voice_get_musicdown", get_user<&U::voice_musicdown>},
    {"voice_get_musicdown_vol", get_user<&U::voice_musicdown_vol>},
    {"quickload_failsafe_get", get_stored<Setting::QuickloadFailsafe>},
    {"quicksave_failsafe_get", get_stored<Setting::QuicksaveFailsafe>},
    {"quickload_failsafe_set", set_stored<Setting::QuickloadFailsafe>},
    {"quicksave_failsafe_set", set_stored<Setting::QuicksaveFailsafe>},
};

} // namespace

void register_config_calls(SyscallTable& table) {
    register_syscalls(table, kCalls);
}

} // namespace tovrel
