/*
 * Reads the developer's list from the first of two files that opens and keeps its first and third
 * lines that hold text. read_fast_read_list gathers the whole file, and parse_fast_read_list walks
 * through it, with prepared stripping remarks and outer blanks before a line is counted.
 */
#include "shell/fast_read_list.h"

#include "storage/host_files.h"

#include <array>

namespace tovrel {
namespace {

// As the reader's 512-byte buffer holds a line.
constexpr size_t kMaxLineBytes = 511;

bool is_blank(char c) {
    return static_cast<unsigned char>(c) <= 0x20;
}

std::string_view prepared(std::string_view line) {
    line = line.substr(0, line.find(';'));
    line = line.substr(0, line.find("//"));
    while (!line.empty() && is_blank(line.front())) {
        line.remove_prefix(1);
    }
    while (!line.empty() && is_blank(line.back())) {
        line.remove_suffix(1);
    }
    return line;
}

} // namespace

FastReadList parse_fast_read_list(std::string_view bytes) {
    FastReadList list;
    // Tells a list that was found, even an empty one, from the default result when neither file
    // opens.
    list.present = true;
    int seen = 0;
    while (!bytes.empty() && seen < 3) {
        // A line of the text-mode reader: up to and with its LF, at most 511 bytes.
        size_t end = bytes.find('\n');
        size_t take = end == std::string_view::npos ? bytes.size() : end + 1;
        // What remains of a longer line is read as a further line and counts as one if it holds
        // text.
        take = take > kMaxLineBytes ? kMaxLineBytes : take;
        std::string_view line = prepared(bytes.substr(0, take));
        bytes.remove_prefix(take);
        if (line.empty()) {
            continue;
        }
        // The second counted line is passed over without being stored.
        ++seen;
        if (seen == 1) {
            list.cache_folder = line;
        } else if (seen == 3) {
            list.editor_command = line;
        }
    }
    return list;
}

FastReadList read_fast_read_list(const std::filesystem::path& folder) {
    for (const char* name : {"fastread.inf", "fastread.txt"}) {
        FileHandle file = open_host_file(folder / name, "rt");
        if (!file) {
            continue;
        }
        std::string bytes;
        std::array<char, 4096> buffer;
        size_t n;
        while ((n = std::fread(buffer.data(), 1, buffer.size(), file.get())) > 0) {
            bytes.append(buffer.data(), n);
        }
        return parse_fast_read_list(bytes);
    }
    return {};
}

} // namespace tovrel
