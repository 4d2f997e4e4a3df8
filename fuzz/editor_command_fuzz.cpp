// Any bytes as an editor command line and a source path: the words are split
// without reading outside the command, and putting the path and the line in
// never adds or removes a word.
#include "vm/editor_launch.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    size_t cut = bytes.find('\0');
    std::string_view command = bytes.substr(0, cut);
    std::string_view path =
        cut == std::string_view::npos ? "a b \"c\" %line%" : bytes.substr(cut + 1);
    auto words = tovrel::split_command(command);
    auto expanded = tovrel::expand_editor_command(command, path, 12);
    if (expanded.size() != words.size()) {
        __builtin_trap();
    }
    return 0;
}
