// Any bytes as a compiled script: decoded, then its entry runs for a bounded
// number of instructions. Nothing may read or write outside the code and the stack.
#include "platform/headless/headless_platform.h"
#include "storage/name_hash.h"
#include "vm/interpreter.h"
#include "vm/syscall_catalogue.h"
#include "vm/tvo_format.h"
#include "vm/variable_calls.h"

#include <cstring>
#include <string_view>

using namespace tovrel;

namespace {

const SyscallTable& all_calls() {
    static SyscallTable table = [] {
        SyscallTable t;
        register_variable_calls(t);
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
    // The array creators are left out: a huge array ends the process by design.
    for (const char* name :
         {"get_variable", "set_variable", "variable_exists_value", "string_hash"}) {
        register_syscall(vm.syscalls, name, find_syscall(all_calls(), syscall_hash(name))->handler);
    }
    vm.hooks.report = [](Vm&, std::string_view) {};
    auto object = std::make_unique<ScriptObject>();
    object->name = "FUZZ.TVO";
    object->functions = image.functions;
    object->code = std::move(image.code);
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
