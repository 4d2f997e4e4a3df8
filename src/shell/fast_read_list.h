// The developer's fast-read list ("fastread.inf", else "fastread.txt" in the
// current folder): the first line names the cache folder, the third the editor
// command. Read in debug mode only.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tovrel {

struct FastReadList {
    bool present = false;
    std::string cache_folder;   // Shift-JIS, empty when not given
    std::string editor_command; // Shift-JIS, empty when not given
};

// Lines are cut at ";" and "//" and trimmed; empty lines do not count.
FastReadList parse_fast_read_list(std::string_view bytes);
FastReadList read_fast_read_list(const std::filesystem::path& folder);

} // namespace tovrel
