// Any bytes as a fast-read list: the reader takes them and keeps no line end
// or comment in what it gives back.
#include "shell/fast_read_list.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tovrel::FastReadList list =
        tovrel::parse_fast_read_list(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const std::string* line : {&list.cache_folder, &list.editor_command}) {
        if (line->find('\n') != std::string::npos || line->size() > size) {
            __builtin_trap();
        }
    }
    return 0;
}
