// Names for the events the runtime raises by fixed hash. Scripts register their
// handlers under these names; each name is a readable stem plus a suffix chosen
// so that its NameHash is the fixed value.
#pragma once

#include "storage/name_hash.h"

#include <cstdint>
#include <string_view>

namespace tovrel {

struct EventName {
    std::string_view stem; // what the assembler accepts after "event:"
    std::string_view name; // the full event name
    uint32_t hash;
};

inline constexpr EventName kEventNames[] = {
    // Raised at every start of the main loop and after a load.
    {"start", "start_lcbfeaaji", 0x38579896u},

    // System requests posted by the shell.
    {"load", "load_dajebclhb", 0xAAF02220u},
    {"save", "save_hdhlefgjb", 0x7CE76169u},
    {"full_screen", "full_screen_eecocjijh", 0x57B19BF8u},
    {"window_mode", "window_mode_affnimahd", 0xAD050BFFu},
    {"wide_mode", "wide_mode_ifoibfhjh", 0xEDF9F4F1u},
    {"close", "close_odakehnhb", 0x4A6BF175u},
    {"next_choice", "next_choice_dancamjhb", 0x5CF65741u},
    {"prev_choice", "prev_choice_halodofjm", 0x2BF167D7u},
    {"help", "help_fjfcdnhjd", 0xCA908215u},
    {"config", "config_lmikeljjc", 0x24B05F59u},
    {"request_interrupted", "request_interrupted_jnniockjo", 0x42629F01u},

    // Message window.
    {"window_show", "window_show_dfefaamhb", 0xF7A4C8D8u},
    {"window_hide", "window_hide_dhhmnodbb", 0x0D9B7F0Eu},
    {"speaker_name", "speaker_name_maflggjbh", 0x44A4FF72u},
    {"window_clear", "window_clear_jgakglcjb", 0x93B38A0Bu},
    {"line_drawn", "line_drawn_hfngfhhja", 0x47BB540Cu},
    {"newline", "newline_agheinkjh", 0x04AE36BDu},
    {"page_wait", "page_wait_mfiokhhja", 0x20CE505Du},
    {"unread_skipped", "unread_skipped_kfoiahmjn", 0x1A95282Eu},
    {"graphic", "graphic_nbkobfaje", 0xD3CA70E5u},
    {"string", "string_khoakhijb", 0xEC771B85u},
};

constexpr bool event_names_match_hashes() {
    for (const EventName& e : kEventNames) {
        if (name_hash(e.name) != e.hash) {
            return false;
        }
    }
    return true;
}
static_assert(event_names_match_hashes(), "an event name does not hash to its fixed value");

constexpr const EventName* find_event(std::string_view stem) {
    for (const EventName& e : kEventNames) {
        if (e.stem == stem) {
            return &e;
        }
    }
    return nullptr;
}

} // namespace tovrel
