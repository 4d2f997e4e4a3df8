/*
 * Builds dated log lines and appends them to a file in the log folder. An entry goes first to the
 * log_line hook as bare text, in either mode; only in debug mode is it then stamped with the local
 * time and written, with the file opened anew for the entry.
 */
#include "vm/debug_log.h"

#include "storage/write_paths.h"
#include "vm/vm.h"

#include <cstdio>

namespace tovrel {
std::tm local_time_now(const Vm& vm) {
    if (vm.debug.hooks.local_time) {
        return vm.debug.hooks.local_time();
    }
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    return t;
}

std::string debug_log_line(const std::tm& when, std::string_view text) {
    char stamp[32];
    // tm_year counts from 1900 and tm_mon from 0, so 5 March 2024 at 09:07 has the year 124 and
    // gives "240305_0907 ".
    std::snprintf(stamp, sizeof stamp, "%02d%02d%02d_%02d%02d ", when.tm_year % 100,
                  when.tm_mon + 1, when.tm_mday, when.tm_hour, when.tm_min);
    std::string line = stamp;
    line += text;
    line += '\n';
    return line;
}

std::filesystem::path debug_log_path(const Vm& vm) {
    const std::filesystem::path& folder = vm.debug.settings.log_folder.empty()
                                              ? vm.storage.game_folder
                                              : vm.debug.settings.log_folder;
    return folder / "debugout.log";
}

void append_debug_log(Vm& vm, std::string_view text) {
    if (vm.debug.hooks.log_line) {
        vm.debug.hooks.log_line(text);
    }
    if (!vm.debug.settings.debug_mode) {
        return;
    }
    // Appending never tears what is there already, so no temporary file is needed.
    FileHandle file = open_log_for_append(debug_log_path(vm));
    // Without a log file the entry is dropped silently.
    if (!file) {
        return;
    }
    std::string line = debug_log_line(local_time_now(vm), text);
    std::fwrite(line.data(), 1, line.size(), file.get());
}

} // namespace tovrel
