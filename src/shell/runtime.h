// The one object that holds a running game: every subsystem's state, the
// platform it runs on, and the shell's own start-up and shutdown state.
#pragma once

#include "graphics/graphics.h"
#include "mahjong/mahjong.h"
#include "persist/persist.h"
#include "platform/message_boxes.h"
#include "platform/platform.h"
#include "shell/buttons.h"
#include "shell/env_settings.h"
#include "shell/input_state.h"
#include "shell/joystick.h"
#include "shell/main_menu.h"
#include "shell/message_pump.h"
#include "shell/mouse_events.h"
#include "shell/settings_store.h"
#include "shell/user_settings.h"
#include "shell/window_placement.h"
#include "sound/sound.h"
#include "storage/storage.h"
#include "text/text.h"
#include "vm/vm.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tovrel {

inline constexpr int32_t kRunModeUndecided = -2;
inline constexpr int32_t kRunModeDebug = 0;
inline constexpr int32_t kRunModeProduct = 1;

// How the program was started.
struct StartOptions {
    // Searched in order for the env file: the game folder, then the
    // executable's folder.
    std::vector<std::filesystem::path> game_folders;
    // Where the settings store keeps every game's file; empty: none is written.
    std::filesystem::path settings_root;
    // Where the debug log goes when the game folder cannot be written; empty:
    // nowhere else.
    std::filesystem::path state_root;
    // "/DEBUG:PATH": the debugger's socket; empty when none.
    std::string debugger_socket;
    // The headless platform: its clock only moves when slept on.
    bool virtual_clock = false;
    // "--allow-tools": the game may start its editor and compiler.
    bool allow_tools = false;
    // Ends the run cleanly (exit status 0) once this much clock time has passed
    // since start-up; 0: no limit.
    uint64_t run_for_ms = 0;
    // Every debug-log line, script-error report and message box, whatever the
    // mode; UTF-8 lines without their line end.
    std::function<void(std::string_view line)> log;
    // Screenshots of the window at these clock times (ms since start-up, in
    // order) into shot_dir as "shot-MS.png".
    std::vector<uint64_t> shot_at;
    std::filesystem::path shot_dir;
};

// The values start-up reads from the settings store and the exit paths write back.
struct WindowSettings {
    int32_t nanido = 0;     // 0..4
    int32_t game_speed = 1; // 0..3
    int32_t topmost = 0;
    int32_t full_screen_freq = 0;
    int32_t full_screen_bits = 0;
    int32_t saved_full_screen = 0; // WinStat as found at start
    int32_t win_pos_x = kNeverPlaced;
    int32_t win_pos_y = kNeverPlaced;
    int32_t save_screen_pos = 1;
    int32_t full_screen_fit = 0;
};

// A source file dropped on the window, with the script compiler.
struct ScriptCompile {
    bool pending = false;   // started; its end is awaited
    bool reload = false;    // compiled: the scheduler starts over and reloads
    bool main_loop = false; // the interpreter runs the game (after $init)
};

struct ShellState {
    int32_t run_mode = kRunModeUndecided;
    std::filesystem::path cache_root; // the fast-read list's folder line
    WindowSettings window;
    WindowPlacement placement;
    // Kept by the display code after every switch.
    bool full_screen = false;
    // Set while the close question is open.
    bool closing = false;
    // Modal dialogs open now (nested ones count each): while one is open its
    // owner window opens no settings dialog.
    int32_t modal_dialogs = 0;
    bool debugger_attached = false;
    uint64_t started_ms = 0;
    InputState input;
    MainMenu menu;
    JoystickState joystick;
    ButtonRegistry buttons;
    MouseEvents mouse_events;
    UserSettings user;
    ScriptCompile compile;
};

struct Runtime {
    explicit Runtime(Platform& p);
    // The platform may outlive the runtime: its exit work goes with it.
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    Platform& platform;
    MessageBoxes boxes;
    Storage storage;
    EnvSettings env;
    SettingsStore settings;
    Vm vm;
    Graphics graphics;
    Text text;
    mahjong::Mahjong mahjong;
    Persist persist;
    Sound sound;
    size_t next_shot = 0; // the first of options.shot_at not yet written
    MessagePump pump;
    ShellState shell;
    StartOptions options;
};

bool debug_mode(const Runtime& rt);

} // namespace tovrel
