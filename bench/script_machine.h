// A script machine over a temporary game folder, with one assembled script
// loaded as "bench"; the benches add what their cases need.
#pragma once

#include "asm/assembler.h"
#include "platform/headless/headless_platform.h"
#include "vm/script_loader.h"
#include "vm/tvo_format.h"
#include "vm/vm.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace tovrel {

struct ScriptMachine {
    // Assembles the script, writes it as scenario/bench.tvo and loads it by name. The temporary
    // stream is closed at the end of its statement, so the file is complete before the load. A
    // script that does not assemble ends the program.
    explicit ScriptMachine(const char* script)
        : boxes(platform), storage(boxes, temp_folder()), vm(storage, boxes) {
        AsmResult r = assemble({{"bench.tvs", script}});
        if (!r.error.empty()) {
            std::fprintf(stderr, "%s\n", r.error.c_str());
            std::abort();
        }
        std::filesystem::create_directories(storage.game_folder / "scenario");
        std::ofstream(storage.game_folder / "scenario" / "bench.tvo", std::ios::binary)
            << encode_tvo(r.image, false);
        load_script_object(vm, "bench");
    }
    ~ScriptMachine() {
        vm.threads.clear();
        std::filesystem::remove_all(storage.game_folder);
    }
    ScriptMachine(const ScriptMachine&) = delete;
    ScriptMachine& operator=(const ScriptMachine&) = delete;

    // mkdtemp replaces the six X characters in place, so it needs a writable string. It is static
    // because the initialiser list calls it before the storage exists.
    static std::filesystem::path temp_folder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tovrel-bench-XXXXXX").string();
        return mkdtemp(pattern.data());
    }

    // Declaration order is construction order here, and each later member takes earlier ones.
    HeadlessPlatform platform{nullptr};
    MessageBoxes boxes;
    Storage storage;
    Vm vm;
};

} // namespace tovrel
