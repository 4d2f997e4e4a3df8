#include "shell/persist_wiring.h"

#include "base/cp932.h"
#include "persist/persist_calls.h"
#include "persist/run_state.h"
#include "shell/run_state_reset.h"
#include "shell/runtime_settings.h"
#include "shell/settings_escape.h"
#include "sound/sound_channels.h"
#include "text/message_state.h"
#include "text/text_slots.h"
#include "vm/debug_log.h"

#include <algorithm>
#include <unistd.h>

namespace tovrel {
namespace fs = std::filesystem;

namespace {

const SettingKey* fixed_setting(std::string_view name) {
    for (const SettingKey& k : kSettingKeys) {
        if (k.name == name) {
            return &k;
        }
    }
    return nullptr;
}

Setting setting_of(const SettingKey* key) {
    return static_cast<Setting>(key - kSettingKeys);
}

// Whether "savedata" can be written there; it is made only when first written.
bool writable_folder(const fs::path& folder) {
    std::error_code ec;
    const fs::path& probe = fs::exists(folder, ec) ? folder : folder.parent_path();
    return fs::is_directory(probe, ec) && access(probe.c_str(), W_OK | X_OK) == 0;
}

// Temporary files of writes that a killed run left behind; the instance lock
// is held, so no other run is writing them.
void remove_leftover_temporaries(const fs::path& folder) {
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
        std::string name = e.path().filename().string();
        bool ours = name.starts_with("tovrel_") && name.ends_with(".tmp");
        std::error_code kind_ec;
        if (ours && e.is_regular_file(kind_ec)) {
            fs::remove(e.path(), kind_ec);
        }
    }
}

std::string path_part(std::string_view sjis) {
    return sjis.empty() ? "_" : escape_settings_text(sjis, EscapeFor::PathPart);
}

} // namespace

void wire_persist(Runtime& rt) {
    Persist& p = rt.persist;
    rt.vm.persist = &p;
    register_persist_calls(rt.vm.syscalls);
    PersistHooks& h = p.hooks;
    h.read_setting = [&rt](std::string_view name, int32_t fallback) {
        const SettingKey* key = fixed_setting(name);
        return key ? read_runtime_setting(rt, setting_of(key))
                   : read_named_setting(rt, name, fallback);
    };
    h.write_setting = [&rt](std::string_view name, int32_t value) {
        const SettingKey* key = fixed_setting(name);
        if (key) {
            write_runtime_setting(rt, setting_of(key), value);
        } else {
            write_named_setting(rt, name, value);
        }
    };
    h.save_message_log = [&rt] {
        MessageSnapshot now = take_message_snapshot(rt.text);
        SavedMessageLog saved;
        saved.window_flag = now.shown;
        saved.buffer.assign(now.log.begin(), now.log.end());
        return saved;
    };
    h.restore_message_log = [&rt](const SavedMessageLog& saved) {
        MessageSnapshot back;
        back.shown = saved.window_flag;
        std::copy_n(saved.buffer.begin(), std::min(saved.buffer.size(), back.log.size()),
                    back.log.begin());
        restore_message_snapshot(rt.text, back);
    };
    h.save_sound_state = [&rt] {
        SoundSaveState now = save_sound_state(rt.sound);
        SavedSoundState saved;
        saved.music = now.music_file;
        saved.music_loop = now.music_loop_file;
        saved.music_loop_flag = now.music_loop;
        saved.music_volume = now.music_factor;
        saved.voice_volume = now.voice_factor;
        for (size_t i = 0; i < kSavedSoundChannels && i < now.sound_files.size(); ++i) {
            saved.sound[i] = now.sound_files[i];
            saved.sound_loop[i] = now.sound_loop_files[i];
            saved.sound_volume[i] = now.sound_factors[i];
        }
        return saved;
    };
    h.restore_sound_state = [&rt](const SavedSoundState& saved) {
        SoundSaveState back;
        back.music_file = saved.music;
        back.music_loop_file = saved.music_loop;
        back.music_loop = saved.music_loop_flag;
        back.music_factor = saved.music_volume;
        back.voice_factor = saved.voice_volume;
        for (size_t i = 0; i < kSavedSoundChannels && i < back.sound_files.size(); ++i) {
            back.sound_files[i] = saved.sound[i];
            back.sound_loop_files[i] = saved.sound_loop[i];
            back.sound_factors[i] = saved.sound_volume[i];
        }
        restore_sound_state(rt.sound, back);
    };
    // The message window's pending text is the one text state of a thread.
    h.set_aside_text_state = [&rt](ScriptThread&) { set_aside_pending(rt.text.window.slots); };
    h.give_back_text_state = [&rt](ScriptThread&) { give_back_pending(rt.text.window.slots); };
    h.free_set_aside_text_state = [&rt] { free_set_aside(rt.text.window.slots); };
    h.debug_output = [&rt](std::string_view sjis) { append_debug_log(rt.vm, sjis); };
    h.pump = [&rt] { pump_messages(rt.pump); };
}

void start_persist(Runtime& rt) {
    Persist& p = rt.persist;
    p.load_save_disabled = env_int(rt.env, EnvInt::LOADSAVEDISABLE) != 0;
    fs::path base = rt.shell.cache_root.empty() ? rt.storage.game_folder : rt.shell.cache_root;
    fs::path own = base / "savedata";
    p.folders.read.clear();
    fs::path user = user_data_folder();
    if (writable_folder(own) || user.empty()) {
        p.folders.write = own;
        p.folders.read = {own};
        remove_leftover_temporaries(own);
        return;
    }
    // A game on read-only media: its saves go to the player's data folder,
    // and those that came with the game are still found.
    p.folders.write = user / path_part(env_string(rt.env, EnvText::REG_GLOBAL)) /
                      path_part(env_string(rt.env, EnvText::REG_LOCAL)) / "savedata";
    p.folders.read = {p.folders.write, own};
    remove_leftover_temporaries(p.folders.write);
}

void load_saved_game(Runtime& rt) {
    load_pending_save(rt.vm, rt.persist, [&rt] { reset_run_state(rt); });
}

} // namespace tovrel
