// The persistence subsystem's state: the save snapshot and thumbnail, the save
// flags, the seen-name table, where save data lives, and the hooks through
// which it reaches the sound channels, the message log, the menus and the
// player's settings.
#pragma once

#include "persist/saved_state.h"
#include "persist/system_file_format.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovrel {

struct ScriptThread;

// "savedata": written in one folder, read from the first that has the file.
// Empty until a game starts: nothing is read or written then.
struct SaveFolders {
    std::filesystem::path write;
    std::vector<std::filesystem::path> read; // write first, then older places
};

// Each does nothing (or gives the state of a run without sound and an empty
// log) while unset.
struct PersistHooks {
    std::function<SavedSoundState()> save_sound_state;
    std::function<void(const SavedSoundState&)> restore_sound_state;
    std::function<SavedMessageLog()> save_message_log;
    std::function<void(const SavedMessageLog&)> restore_message_log;
    // A player's setting (QuickNum, QuickloadFailsafe, LOADSAVEDLG_NumBase, ...).
    std::function<int32_t(std::string_view name, int32_t fallback)> read_setting;
    std::function<void(std::string_view name, int32_t value)> write_setting;
    std::function<void()> refresh_menu;
    std::function<void()> stop_movie;
    std::function<void()> save_display_state;
    std::function<void()> restore_display_state;
    // request_begin / request_end: the current thread's text state set aside and given back.
    std::function<void(ScriptThread&)> set_aside_text_state;
    std::function<void(ScriptThread&)> give_back_text_state;
    std::function<void()> free_set_aside_text_state;
    // The debug output, never shown to the player.
    std::function<void(std::string_view sjis)> debug_output;
    // The slot chooser pumps the window messages while it is open, and says
    // when it opens and closes (a playing movie hides meanwhile; the file
    // dialogs say it through the Vm's hooks).
    std::function<void()> pump;
    std::function<void()> dialog_opened;
    std::function<void()> dialog_closed;
};

struct Persist {
    SaveFolders folders;
    bool load_save_disabled = false; // LOADSAVEDISABLE: no file of ours is written
    PersistHooks hooks;

    SaveSnapshot snapshot;
    Thumbnail thumbnail;
    SeenTable seen{};

    bool saving_allowed = false;
    bool save_points_enabled = false;
    bool just_loaded = false; // the next save to the last slot is skipped
    bool files_read = false;  // the system and read-mark files, at the first reset

    // The save that the main loop loads once the scheduler has returned 2.
    std::optional<std::filesystem::path> load_path;
    // The shown flag of the loaded save, pushed with the start event.
    int32_t loaded_window_flag = 0;
    // Where the file dialog opens: the folder of the last file chosen there.
    std::filesystem::path dialog_folder;
};

} // namespace tovrel
