// Any bytes as a compiled script: decoded, then its entry runs for a bounded
// number of instructions in a runtime wired as the shipped program is, with
// every registered system call that has no effect outside the process.
// Nothing may read or write outside the code and the stack.
#include "platform/headless/headless_platform.h"
#include "shell/run_game.h"
#include "storage/name_hash.h"
#include "vm/interpreter.h"
#include "vm/script_calls.h"
#include "vm/script_loader.h"
#include "vm/syscall_catalogue.h"
#include "vm/tvo_format.h"

#include <algorithm>
#include <cstring>
#include <string_view>

using namespace tovrel;

namespace {

// Left out: what ends the process, writes files or starts programs; the array
// creators (a huge array ends the process by design); the calls that take a
// function hash or a script file (a missing one asks the player forever).
constexpr std::string_view kLeftOut[] = {"load_library",
                                         "call",
                                         "call_file_function",
                                         "call_file_function_named",
                                         "jump_file",
                                         "jump_function",
                                         "thread_create",
                                         "thread_create_child",
                                         "thread_set_restart",
                                         "system_end",
                                         "event_add",
                                         "event_add_first",
                                         "int_array_create",
                                         "fixed_array_create",
                                         "string_array_create",
                                         "text_file_create",
                                         "text_file_write_line",
                                         "url_open",
                                         "wallpaper_set",
                                         "group_register",
                                         "group_release",
                                         "reg_write_int",
                                         "reg_write_string"};
// Families that write files.
constexpr std::string_view kLeftOutPrefixes[] = {"save_", "load_", "thumbnail_"};

bool left_out(std::string_view name) {
    return std::find(std::begin(kLeftOut), std::end(kLeftOut), name) != std::end(kLeftOut) ||
           std::any_of(std::begin(kLeftOutPrefixes), std::end(kLeftOutPrefixes),
                       [&](std::string_view p) { return name.starts_with(p); });
}

// The shipped program's calls, without those left out.
SyscallTable reachable_calls(const SyscallTable& all) {
    SyscallTable t;
    for (std::string_view name : kSyscallNames) {
        const SyscallEntry* e = find_syscall(all, syscall_hash(name));
        if (e && !left_out(name)) {
            register_syscall(t, name, e->handler, e->control_transfer);
        }
    }
    return t;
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
    Runtime rt(platform);
    rt.options.virtual_clock = true;
    wire_runtime(rt);
    Vm& vm = rt.vm;
    vm.syscalls = reachable_calls(vm.syscalls);
    vm.hooks.report = [](Vm&, std::string_view) {};
    auto object = std::make_unique<ScriptObject>();
    object->name = "FUZZ.TVO";
    object->functions = image.functions;
    object->set_code(std::move(image.code));
    object->entry = image.entry;
    // Read marks as the loader gives them, for at most as many marks as the
    // input has bits.
    object->read_mark_count = std::min<uint32_t>(image.read_marks, uint32_t(size * 8));
    ScriptObject* raw = object.get();
    link_read_marks(vm, *raw);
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
