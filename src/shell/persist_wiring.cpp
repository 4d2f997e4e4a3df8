/*
 * Routes the save system's settings, debug output and pumping into the runtime, and picks the
 * folders that saves are read from and written to. wire_persist installs hooks that keep rt by
 * reference; start_persist needs the env values, since they decide the per-user path as well as
 * the load and save switch.
 */
#include "shell/persist_wiring.h"

#include "base/cp932.h"
#include "persist/persist_calls.h"
#include "persist/run_state.h"
#include "shell/run_state_reset.h"
#include "shell/runtime_settings.h"
#include "shell/settings_escape.h"
#include "vm/debug_log.h"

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
    // The key's index in kSettingKeys is the enum value, so the table must keep the order of
    // Setting: the entry at index 3 gives Setting value 3. The key must point into that table and
    // not be null.
    return static_cast<Setting>(key - kSettingKeys);
}

// Whether "savedata" can be written there; it is made only when first written.
bool writable_folder(const fs::path& folder) {
    std::error_code ec;
    // A missing folder is judged by its parent: without /g/savedata, /g itself must be a directory
    // that allows new entries.
    const fs::path& probe = fs::exists(folder, ec) ? folder : folder.parent_path();
    return fs::is_directory(probe, ec) && access(probe.c_str(), W_OK | X_OK) == 0;
}

// Temporary files of writes that a killed run left behind; the instance lock
// is held, so no other run is writing them.
void remove_leftover_temporaries(const fs::path& folder) {
    std::error_code ec;
    // A missing folder sets ec and gives the end iterator, so the loop does not run.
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
    // An empty name still takes up a folder level: two empty names give user/_/_ rather than the
    // shared user folder.
    return sjis.empty() ? "_" : escape_settings_text(sjis, EscapeFor::PathPart);
}

} // namespace

void wire_persist(Runtime& rt) {
    Persist& p = rt.persist;
    rt.vm.persist = &p;
    register_persist_calls(rt.vm.syscalls);
    PersistHooks& h = p.hooks;
    h.read_setting = [&rt](std::string_view name, int32_t fallback) {
        // The fallback serves only names outside the fixed table; for a fixed name it is ignored.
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
    h.debug_output = [&rt](std::string_view sjis) { append_debug_log(rt.vm, sjis); };
    h.pump = [&rt] { pump_messages(rt.pump); };
}

void start_persist(Runtime& rt) {
    Persist& p = rt.persist;
    p.load_save_disabled = env_int(rt.env, EnvInt::LOADSAVEDISABLE) != 0;
    fs::path base = rt.shell.cache_root.empty() ? rt.storage.game_folder : rt.shell.cache_root;
    fs::path own = base / "savedata";
    p.folders.read.clear();
    fs::path user = game_data_folder(rt);
    // With no per-user folder to turn to, the own folder is used even when it cannot be written.
    if (writable_folder(own) || user.empty()) {
        p.folders.write = own;
        p.folders.read = {own};
        remove_leftover_temporaries(own);
        return;
    }
    // A game on read-only media: its saves go to the player's data folder,
    // and those that came with the game are still found.
    p.folders.write = user / "savedata";
    p.folders.read = {p.folders.write, own};
    remove_leftover_temporaries(p.folders.write);
}

fs::path game_data_folder(const Runtime& rt) {
    fs::path user = user_data_folder();
    if (user.empty()) {
        return user;
    }
    return user / path_part(env_string(rt.env, EnvText::REG_GLOBAL)) /
           path_part(env_string(rt.env, EnvText::REG_LOCAL));
}

void load_saved_game(Runtime& rt) {
    load_pending_save(rt.vm, rt.persist, [&rt] { reset_run_state(rt); });
}

} // namespace tovrel
