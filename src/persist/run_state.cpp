/*
 * Resets the persistent side of a run, carries out a pending load and writes the exit files.
 * load_pending_save reads and resolves the save first, calls the given reset, and only then
 * applies the result, so the resolved data must not depend on state that the reset clears.
 */
#include "persist/run_state.h"

#include "persist/save_files.h"
#include "persist/save_snapshot.h"

namespace tovrel {

void reset_persist_run_state(Vm& vm, Persist& p) {
    // The two files are read once per Persist; later resets keep what is in memory.
    if (!p.files_read) {
        p.files_read = true;
        read_readmark_file(vm, p);
        read_system_file(vm, p);
    }
    vm.globals.clear();
    p.snapshot.clear_lists();
    p.saving_allowed = false;
    p.save_points_enabled = false;
    vm.requests.in_progress = 0;
    vm.requests.pending = 0;
    vm.requests.interrupted = false;
}

bool load_pending_save(Vm& vm, Persist& p, const std::function<void()>& reset_run_state) {
    std::optional<ResolvedSave> resolved;
    if (p.load_path) {
        if (std::optional<LoadedSave> loaded = read_save(*p.load_path)) {
            resolved = resolve_save(vm, std::move(*loaded));
        }
    }
    // Dropped even when reading failed, so a bad file is not tried again.
    p.load_path.reset();
    reset_run_state();
    p.loaded_window_flag = 0;
    if (resolved) {
        apply_save(vm, *resolved);
        // A save without a thumbnail leaves the current one.
        if (!resolved->save.thumbnail.empty()) {
            p.thumbnail = resolved->save.thumbnail;
        }
        vm.already_read = true;
    }
    p.snapshot.clear_lists();
    p.saving_allowed = true;
    p.save_points_enabled = true;
    if (resolved) {
        // The sound and log come from the loaded save, not from p.snapshot, whose lists were just
        // cleared.
        const SaveSnapshot& s = resolved->save.state;
        if (p.hooks.restore_sound_state) {
            p.hooks.restore_sound_state(s.sound);
        }
        if (p.hooks.restore_message_log) {
            p.hooks.restore_message_log(s.log);
        }
        p.loaded_window_flag = s.log.window_flag;
    }
    if (!vm.threads.empty()) {
        vm.current = vm.threads.front().get();
    }
    if (p.hooks.refresh_menu) {
        p.hooks.refresh_menu();
    }
    return resolved.has_value();
}

void write_exit_files(Vm& vm, Persist& p) {
    write_readmark_file(vm, p);
    // Cleared only after the marks are written, and the objects' pointers to them are set to null.
    vm.read_marks.clear();
    for (auto& object : vm.objects) {
        object->read_marks = nullptr;
    }
    write_system_file(vm, p);
}

void free_thumbnail(Persist& p) {
    p.thumbnail = {};
}

void free_snapshot(Persist& p) {
    p.snapshot.clear_lists();
}

} // namespace tovrel
