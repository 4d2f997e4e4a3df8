// Any bytes as a compiled script: decoded, then its entry runs for a bounded
// number of instructions. Nothing may read or write outside the code and the stack.
#include "platform/headless/headless_platform.h"
#include "storage/name_hash.h"
#include "vm/interpreter.h"
#include "vm/script_calls.h"
#include "vm/syscall_catalogue.h"
#include "vm/tvo_format.h"

#include <cstring>
#include <string_view>

using namespace tovrel;

namespace {

const SyscallTable& all_calls() {
    static SyscallTable table = [] {
        SyscallTable t;
        register_vm_calls(t);
        return t;
    }();
    return table;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TvoImage image;
    if (decode_tvo(std::string_view(reinterpret_cast<const char*>(data), size), image) !=
        TvoError::None) {
        return 0;
    }
    // A call to a function that no file defines asks the player forever, and
    // the harness has no player: every script call reaches the entry itself. The
    // instruction budget keeps recursion below the frame limit.
    uint32_t self_hash = name_hash("$fuzz@GLOBAL");
    for (size_t i = 0; i + 6 <= image.code.size(); ++i) {
        if (image.code[i + 1] == 0x08 && (image.code[i] == 0x0F || image.code[i] == 0x10)) {
            std::memcpy(image.code.data() + i + 2, &self_hash, 4);
        }
    }
    static HeadlessPlatform platform(nullptr);
    static MessageBoxes boxes(platform);
    static Storage storage(boxes, "/nonexistent");
    Vm vm(storage, boxes);
    // Left out: the array creators (a huge array ends the process by design) and
    // the calls that take a function hash or a file (a missing one asks the player).
    for (const char* name : {"get_variable",
                             "set_variable",
                             "variable_exists_value",
                             "string_hash",
                             "time_get",
                             "time_set_speed",
                             "time_progress",
                             "time_wait",
                             "time_wait_until",
                             "frame_wait",
                             "input_wait",
                             "input_get_events",
                             "input_release_wait",
                             "thread_end",
                             "thread_exists",
                             "thread_end_all",
                             "restart_with_script",
                             "event_raise",
                             "event_raise_thread",
                             "skip_is_active",
                             "skip_set_flags",
                             "skip_get_flags",
                             "auto_mode_get",
                             "auto_ready_set",
                             "skip_lock",
                             "skip_unlock",
                             "is_text_read",
                             "fast_mode_flag_set",
                             "choice_skip_start",
                             "choice_skip_active",
                             "choice_skip_end",
                             "choice_next_enable",
                             "choice_prev_enable",
                             "choice_next_take",
                             "choice_prev_take"}) {
        register_syscall(vm.syscalls, name, find_syscall(all_calls(), syscall_hash(name))->handler);
    }
    vm.hooks.report = [](Vm&, std::string_view) {};
    auto object = std::make_unique<ScriptObject>();
    object->name = "FUZZ.TVO";
    object->functions = image.functions;
    object->set_code(std::move(image.code));
    object->entry = image.entry;
    ScriptObject* raw = object.get();
    vm.objects.push_back(std::move(object));

    auto thread = std::make_unique<ScriptThread>();
    uint32_t start = raw->entry != kNoEntry
                         ? raw->entry
                         : (raw->functions.empty() ? 0 : raw->functions[0].offset);
    raw->functions.push_back({self_hash, start});
    start_thread_at(*thread, {raw, start}, {});
    run_thread(vm, *thread, 250);
    return 0;
}
