// Any bytes as a text file that a script reads field by field, line by line
// and as numbers: the readers must stay inside the file, and the field helpers
// must give parts of what they were given.
#include "asm/assembler.h"
#include "platform/headless/headless_platform.h"
#include "storage/name_hash.h"
#include "vm/general_calls.h"
#include "vm/interpreter.h"
#include "vm/script_loader.h"
#include "vm/text_fields.h"
#include "vm/tvo_format.h"
#include "vm/variable_calls.h"
#include "vm/vm.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace tovrel;

namespace {

// Reads the file to its end with each reader in turn.
constexpr const char* kReader = R"(.function $main@GLOBAL
    spush "fuzz.dat"
    sys text_file_open 1
    set.pop @h
again:
    load @h
    sys text_file_read_int 1
    pop
    load @h
    sys text_file_read_string 1
    pop
    load @h
    sys text_file_read_line 1
    pop
    jmp again
)";

const std::filesystem::path& game_folder() {
    static std::filesystem::path folder = [] {
        char pattern[] = "/tmp/fuzz-text-fields-XXXXXX";
        std::filesystem::path p = mkdtemp(pattern) ? pattern : "/tmp";
        std::filesystem::create_directories(p / "scenario");
        std::filesystem::create_directories(p / "data");
        AsmResult r = assemble({{"main.tvs", kReader}});
        std::ofstream(p / "scenario" / "main.tvo", std::ios::binary) << encode_tvo(r.image, false);
        return p;
    }();
    return folder;
}

bool inside(std::string_view part, std::string_view whole) {
    return part.empty() || (part.data() >= whole.data() &&
                            part.data() + part.size() <= whole.data() + whole.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (!inside(trim_control(bytes), bytes) || !inside(unquote(bytes), bytes) ||
        !inside(cut_comment(bytes), bytes)) {
        __builtin_trap();
    }
    decimal_value(bytes);

    const std::filesystem::path& folder = game_folder();
    std::ofstream(folder / "data" / "fuzz.dat", std::ios::binary | std::ios::trunc) << bytes;
    static HeadlessPlatform platform(nullptr);
    static MessageBoxes boxes(platform);
    Storage storage(boxes, folder);
    register_group(storage, "data", false);
    Vm vm(storage, boxes);
    register_variable_calls(vm.syscalls);
    register_general_calls(vm.syscalls);
    vm.hooks.report = [](Vm&, std::string_view) {};
    if (!load_script_object(vm, "main")) {
        __builtin_trap();
    }
    auto thread = std::make_unique<ScriptThread>();
    start_thread_at(*thread, require_function(vm, name_hash("$main@GLOBAL")), {});
    run_thread(vm, *thread, 20'000);
    return 0;
}
