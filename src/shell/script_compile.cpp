/*
 * Carries a dropped source file from compile to reload through the ScriptCompile flags: the drop
 * sets pending, the compiler's message turns pending into reload, and the start over uses reload
 * up.
 */
#include "shell/script_compile.h"

#include "base/sjis.h"
#include "shell/movie_wiring.h"
#include "vm/editor_launch.h"
#include "vm/script_loader.h"

namespace tovrel {
namespace {

bool is_source_file(std::string_view path) {
    return sjis::ends_with_nocase(path, ".tvs") || sjis::ends_with_nocase(path, ".txt");
}

} // namespace

void compile_dropped_source(Runtime& rt, std::string_view utf8_path) {
    ScriptCompile& c = rt.shell.compile;
    // The extension is tested first, so compile_dropped_file is not called for other files.
    c.pending = is_source_file(utf8_path) && compile_dropped_file(rt.vm, utf8_path);
}

int compile_window_handler(void* runtime, const WindowMessage& m) {
    Runtime& rt = *static_cast<Runtime*>(runtime);
    ScriptCompile& c = rt.shell.compile;
    switch (m.message) {
    case kMsgCompiled:
        // A result with no compile pending, or before the main loop, leaves both flags as they
        // are.
        if (c.pending && c.main_loop) {
            c.pending = false;
            c.reload = true;
            close_movie(rt);
            if (rt.options.log) {
                rt.options.log("compiled: the scripts are reloaded");
            }
        }
        return 1;
    case kMsgCompileFailed:
        c.pending = false;
        return 1;
    default:
        return 0;
    }
}

void reload_scripts_if_compiled(Runtime& rt) {
    if (rt.shell.compile.reload) {
        // Cleared first, so one compile gives one reload.
        rt.shell.compile.reload = false;
        reload_changed_scripts(rt.vm);
    }
}

} // namespace tovrel
