// The main window's menu: the six menu resources, the items each holds, what
// start-up removes or greys and the check and enable states the refresh sets.
#pragma once

#include "platform/menu_bar.h"
#include "shell/env_settings.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tovrel {

enum class MenuVariant { Main, Luma, Bex, Qor, NoConfig, ExtraMenu };

// "TOVREL_MAIN", "TOVREL_MAIN_LUMA", ...
const char* menu_resource_name(MenuVariant v);
// The first of LUMAMENU, BEXMENU, QORMENU, NOCONFIG, USEEXTRASETUP that is set.
MenuVariant choose_menu_variant(const EnvSettings& env);

struct MenuItem {
    int32_t id = 0;   // 0: separator
    std::string text; // UTF-8, with its "&" mnemonic
    bool removed = false;
    bool greyed = false;   // by start-up; stays
    bool disabled = false; // by the state refresh
    bool checked = false;
};

struct MenuSection {
    std::string title;
    std::vector<MenuItem> items;
};

// What later subsystems do for the menu: each does nothing while unset.
struct MenuHooks {
    std::function<void()> enter_full_screen;
    std::function<void()> enter_window_mode;
    // Whether saving is allowed now; allowed while unset.
    std::function<bool()> save_allowed;
    std::function<void()> close_movie;
    // The message window's current text (Shift-JIS), for the "C" key.
    std::function<std::string()> message_text;
};

struct MainMenu {
    MenuVariant variant = MenuVariant::Main;
    std::vector<MenuSection> sections;
    MenuHooks hooks;
    // Return to the title was confirmed: the scheduler returns 5.
    bool return_to_title = false;
    // The "C" key's text buffer (debug mode).
    std::string copied_text;
};

// The items of the resource, nothing removed.
std::vector<MenuSection> menu_resource(MenuVariant v);

MenuItem* find_menu_item(MainMenu& menu, int32_t id);
bool menu_has(const MainMenu& menu, int32_t id);          // present and not removed
bool menu_item_enabled(const MainMenu& menu, int32_t id); // and not greyed
void remove_menu_item(MainMenu& menu, int32_t id);
void grey_menu_item(MainMenu& menu, int32_t id);
void check_menu_item(MainMenu& menu, int32_t id, bool on);
void enable_menu_item(MainMenu& menu, int32_t id, bool on);

// What the window draws: removed items gone, runs of separators and those at
// either end dropped, "&" mnemonics shown as the letter alone.
MenuBarView menu_bar_view(const MainMenu& menu);
std::string menu_label(std::string_view text);

} // namespace tovrel
