/*
 * Takes one pending request per call and either raises the script event named for it or carries it
 * out here. Loads and saves by name or quick slot are done directly, while the plain load and save
 * requests just raise events. A load returns kSchedulerLoadGame after begin_load has been given
 * the path; every other outcome returns 0.
 */
#include "persist/system_request_step.h"

#include "base/text_format.h"
#include "persist/file_dialog.h"
#include "persist/load_requests.h"
#include "persist/save_files.h"
#include "persist/save_slots.h"
#include "vm/event_handlers.h"
#include "vm/event_names.h"
#include "vm/scheduler.h"

namespace tovrel {

namespace {

// The result of find_event is used without a null test, so stem must name an existing event.
void raise_named(Vm& vm, std::string_view stem, const std::vector<Value>& args = {}) {
    raise_event(vm, find_event(stem)->hash, args);
}

int32_t setting(const Persist& p, std::string_view name, int32_t fallback) {
    return p.hooks.read_setting ? p.hooks.read_setting(name, fallback) : fallback;
}

// Each way out before begin_load returns 0 and leaves the running game as it was: a refused
// question, no file, or a file without the save signature.
int quick_load(Vm& vm, Persist& p) {
    if (setting(p, "QuickloadFailsafe", 0) != 0 &&
        !ask_question(vm.boxes, sjis_text("クイックロードします。よろしいですか？"))) {
        return 0;
    }
    std::optional<std::filesystem::path> path =
        find_save_data(p, quick_file_name(quick_num(p) % kQuickFiles));
    if (!path) {
        show_information(vm.boxes, sjis_text("クイックセーブされていません"));
        return 0;
    }
    if (!file_has_save_signature(*path)) {
        show_error(vm.boxes, sjis_text("ロードに失敗しました"));
        return 0;
    }
    begin_load(vm, p, *path);
    return kSchedulerLoadGame;
}

void quick_save(Vm& vm, Persist& p) {
    if (setting(p, "QuicksaveFailsafe", 0) != 0 &&
        !ask_question(vm.boxes, sjis_text("クイックセーブします。よろしいですか？"))) {
        return;
    }
    // The slot after the last one used, wrapping to 0 past the end. A remainder keeps the sign of
    // its left side, so a stored -1 gives 0, but -2 gives -1 and needs the correction below to
    // become the last slot.
    int32_t q = (quick_num(p) + 1) % kQuickFiles;
    if (q < 0) {
        q += kQuickFiles;
    }
    // QuickNum moves on only once the file is there, so it never names a
    // quick save that was not written.
    if (!write_save(vm, p, save_data_for_writing(p, quick_file_name(q)))) {
        return;
    }
    if (p.hooks.write_setting) {
        p.hooks.write_setting("QuickNum", q);
    }
    p.just_loaded = false;
    show_information(vm.boxes, sjis_text("クイックセーブしました"));
}

// A cancelled dialog and a file without the save signature end the same way, with no message,
// unlike quick_load.
int load_by_name(Vm& vm, Persist& p) {
    std::optional<std::filesystem::path> path = run_file_dialog(vm, p, false);
    if (!path || !file_has_save_signature(*path)) {
        return 0;
    }
    begin_load(vm, p, *path);
    return kSchedulerLoadGame;
}

void save_as(Vm& vm, Persist& p) {
    if (std::optional<std::filesystem::path> path = run_file_dialog(vm, p, true)) {
        write_save(vm, p, *path);
        p.just_loaded = false;
    }
}

} // namespace

int run_system_request_step(Vm& vm, Persist& p) {
    SystemRequests& r = vm.requests;
    if (r.interrupted) {
        // Cleared before the event is raised, so one interruption raises one event. The pending
        // request is still taken in the same call.
        r.interrupted = false;
        raise_named(vm, "request_interrupted");
    }
    switch (take_system_request(r)) {
    case kRequestLoad:
        raise_named(vm, "load");
        return 0;
    case kRequestLoadByName:
        return load_by_name(vm, p);
    case kRequestSave:
        raise_named(vm, "save");
        return 0;
    case kRequestSaveAs:
        save_as(vm, p);
        return 0;
    case kRequestQuickLoad:
        return quick_load(vm, p);
    case kRequestQuickSave:
        quick_save(vm, p);
        return 0;
    case kRequestFullScreen:
        raise_named(vm, "full_screen");
        return 0;
    case kRequestWindowMode:
        raise_named(vm, "window_mode");
        return 0;
    case kRequestWideChanged:
        // The event carries the current WideMode setting as its argument, or 0 when there is no
        // read hook.
        raise_named(vm, "wide_mode", {int_value(setting(p, "WideMode", 0))});
        return 0;
    case kRequestClose:
        raise_named(vm, "close");
        return 0;
    case kRequestNextChoice:
        raise_named(vm, "next_choice");
        return 0;
    case kRequestPreviousChoice:
        raise_named(vm, "prev_choice");
        return 0;
    case kRequestHelp:
        raise_named(vm, "help");
        return 0;
    case kRequestConfiguration:
        raise_named(vm, "config");
        return 0;
    default:
        return 0;
    }
}

} // namespace tovrel
