/*
 * Marks a load as pending by storing its path, and writes slot saves unless saving is off or the
 * one skip after a load applies.
 */
#include "persist/load_requests.h"

#include "persist/save_files.h"
#include "persist/save_slots.h"

namespace tovrel {

void begin_load(Vm& vm, Persist& p, const std::filesystem::path& path) {
    p.just_loaded = true;
    p.saving_allowed = true;
    p.save_points_enabled = true;
    vm.requests.in_progress = 0;
    if (p.hooks.free_set_aside_text_state) {
        p.hooks.free_set_aside_text_state();
    }
    if (p.hooks.stop_movie) {
        p.hooks.stop_movie();
    }
    p.load_path = path;
}

void save_to_slot(Vm& vm, Persist& p, int32_t slot) {
    if (!p.saving_allowed) {
        return;
    }
    if (!(is_last_slot(slot) && p.just_loaded)) {
        write_save(vm, p, save_data_for_writing(p, slot_file_name(slot, quick_num(p))));
    }
    // Cleared by a save to another slot too, so the skip cannot outlast the first permitted save.
    p.just_loaded = false;
}

} // namespace tovrel
