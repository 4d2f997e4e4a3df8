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

Runtime* runtime_of(const SyscallArgs& call) {
    return call.vm.input ? call.vm.input->owner : nullptr;
}

// The runtime's answer, 0 without one.
template <typename Answer> SyscallResult answer(const SyscallArgs& call, Answer get) {
    Runtime* rt = runtime_of(call);
    return done_int(call, rt ? get(*rt) : 0);
}

// Changes with the call's first argument; the result is 0.
template <typename Change> SyscallResult change(const SyscallArgs& call, Change set) {
    if (Runtime* rt = runtime_of(call)) {
        set(*rt, int_arg(call, 1));
    }
    return done_int(call, 0);
}

template <size_t N> void copy_texts(const SyscallArgs& call, std::array<std::string, N>& texts) {
    for (std::string& text : texts) {
        text.clear();
    }
    int32_t count = std::min<int32_t>(call.count, int32_t(N));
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
    int32_t n = std::clamp(int_arg(call, 1), 0, kVoiceLabels - 1);
    return answer(call, [n](Runtime& rt) {
        const UserSettings& u = rt.shell.user;
        return u.talk_female != 0 ? u.voice_levels[size_t(n)] : 0;
    });
}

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

SyscallResult speed_get_effect(const SyscallArgs& call) {
    return answer(call, [](Runtime& rt) { return rt.shell.user.effect_speed; });
}

SyscallResult speed_get_auto(const SyscallArgs& call) {
    return answer(call, [](Runtime& rt) { return rt.shell.user.auto_speed; });
}

// The speed record of the message window wins while it is set.
SyscallResult speed_get_text(const SyscallArgs& call) {
    return answer(call, [](Runtime& rt) {
        int32_t own = rt.text.window.console.speed;
        return own != -1 ? own : rt.shell.user.moji_speed;
    });
}

SyscallResult speed_set_effect(const SyscallArgs& call) {
    return change(call, [](Runtime& rt, int32_t v) {
        rt.shell.user.effect_speed = v;
        write_runtime_setting(rt, Setting::EffectSpeed, v);
    });
}

SyscallResult speed_set_text(const SyscallArgs& call) {
    return change(call, [](Runtime& rt, int32_t v) {
        rt.shell.user.moji_speed = v;
        write_runtime_setting(rt, Setting::MojiSpeed, v);
    });
}

SyscallResult speed_set_auto(const SyscallArgs& call) {
    return change(call, [](Runtime& rt, int32_t v) {
        rt.shell.user.auto_speed = v;
        write_runtime_setting(rt, Setting::AutoSpeed, v);
    });
}

SyscallResult volume_set_music(const SyscallArgs& call) {
    return change(call, [](Runtime& rt, int32_t v) {
        rt.shell.user.music_volume = v;
        apply_user_volume(rt.sound);
        write_runtime_setting(rt, Setting::MusicVolume, v);
    });
}

SyscallResult volume_set_voice(const SyscallArgs& call) {
    return change(call, [](Runtime& rt, int32_t v) {
        rt.shell.user.voice_volume = v;
        apply_user_volume(rt.sound);
        write_runtime_setting(rt, Setting::VoiceVolume, v);
    });
}

SyscallResult volume_set_sound(const SyscallArgs& call) {
    return change(call, [](Runtime& rt, int32_t v) {
        rt.shell.user.sound_volume = v;
        apply_user_volume(rt.sound);
        write_runtime_setting(rt, Setting::SoundVolume, v);
    });
}

SyscallResult voice_get_male(const SyscallArgs& call) {
    return answer(call, [](Runtime& rt) { return rt.shell.user.talk_male; });
}

SyscallResult voice_get_female(const SyscallArgs& call) {
    return answer(call, [](Runtime& rt) { return rt.shell.user.talk_female; });
}

SyscallResult voice_get_continue(const SyscallArgs& call) {
    return answer(call, [](Runtime& rt) { return rt.shell.user.voice_continue; });
}

SyscallResult voice_get_panning(const SyscallArgs& call) {
    return answer(call, [](Runtime& rt) { return rt.shell.user.voice_panning; });
}

SyscallResult voice_get_musicdown(const SyscallArgs& call) {
    return answer(call, [](Runtime& rt) { return rt.shell.user.voice_musicdown; });
}

SyscallResult voice_get_musicdown_vol(const SyscallArgs& call) {
    return answer(call, [](Runtime& rt) { return rt.shell.user.voice_musicdown_vol; });
}

SyscallResult quickload_failsafe_get(const SyscallArgs& call) {
    return answer(call,
                  [](Runtime& rt) { return read_runtime_setting(rt, Setting::QuickloadFailsafe); });
}

SyscallResult quicksave_failsafe_get(const SyscallArgs& call) {
    return answer(call,
                  [](Runtime& rt) { return read_runtime_setting(rt, Setting::QuicksaveFailsafe); });
}

SyscallResult quickload_failsafe_set(const SyscallArgs& call) {
    return change(call, [](Runtime& rt, int32_t v) {
        write_runtime_setting(rt, Setting::QuickloadFailsafe, v);
    });
}

SyscallResult quicksave_failsafe_set(const SyscallArgs& call) {
    return change(call, [](Runtime& rt, int32_t v) {
        write_runtime_setting(rt, Setting::QuicksaveFailsafe, v);
    });
}

constexpr SyscallRegistration kCalls[] = {
    {"voice_setup", voice_setup},
    {"voice_setup_caption", voice_setup_caption},
    {"voice_setup_get", voice_setup_get},
    {"config_dialog", config_dialog},
    {"sound_dialog", sound_dialog},
    {"speed_dialog", speed_dialog},
    {"speed_get_effect", speed_get_effect},
    {"speed_get_auto", speed_get_auto},
    {"speed_get_text", speed_get_text},
    {"speed_set_effect", speed_set_effect},
    {"speed_set_text", speed_set_text},
    {"speed_set_auto", speed_set_auto},
    {"volume_set_music", volume_set_music},
    {"volume_set_voice", volume_set_voice},
    {"volume_set_sound", volume_set_sound},
    {"voice_get_male", voice_get_male},
    {"voice_get_female", voice_get_female},
    {"voice_get_continue", voice_get_continue},
    {"voice_get_panning", voice_get_panning},
    {"voice_get_musicdown", voice_get_musicdown},
    {"voice_get_musicdown_vol", voice_get_musicdown_vol},
    {"quickload_failsafe_get", quickload_failsafe_get},
    {"quicksave_failsafe_get", quicksave_failsafe_get},
    {"quickload_failsafe_set", quickload_failsafe_set},
    {"quicksave_failsafe_set", quicksave_failsafe_set},
};

} // namespace

void register_config_calls(SyscallTable& table) {
    register_syscalls(table, kCalls);
}

} // namespace tovrel
