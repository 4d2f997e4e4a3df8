// Writes one small file of each save-data kind as the fuzzers' first seeds:
// save_seeds FOLDER (into FOLDER/fuzz_save_file, ...).
#include "persist/readmark_file_format.h"
#include "persist/save_file_format.h"
#include "persist/system_file_format.h"

#include <cstdio>
#include <filesystem>

using namespace tovrel;

namespace {

void write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    // fopen makes no folders, so the target's folder has to exist first.
    std::filesystem::create_directories(path.parent_path());
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    std::filesystem::path out = argv[1];
    SaveSnapshot s;
    s.title = "seed";
    s.frames.push_back({"START.TVO", 8, 0, 2, 0, 3, {}, 0, 0});
    ArrayRecord* a = new_array(ValueKind::StringArray, 2, 1, 1);
    // Both globals hold the same array, so the count is raised by hand for the second holder. The
    // seed thus has one array reached from two places.
    s.globals.push(array_value(a));
    ++a->refs;
    s.globals.push(array_value(a));
    s.stack.push(string_value(new_string("text")));
    s.stack.push(int_value(5));
    // The thumbnail is 2 by 1 at three bytes a pixel, hence six bytes.
    write(out / "fuzz_save_file" / "seed.sav",
          encode_save_file(s, Thumbnail{2, 1, {1, 2, 3, 4, 5, 6}}));
    // The braces zero the table, so entry 0 is the only one set.
    SeenTable seen{};
    seen[0] = 1234;
    write(out / "fuzz_system_file" / "seed.tss", encode_system_file(seen, s.globals.values()));
    ReadMarkRecord r{"START.TVO", 3, std::vector<uint8_t>(17, 1)};
    // The same record twice gives the file two entries with equal names, each with a 17-byte
    // bitmap.
    const ReadMarkRecord* records[] = {&r, &r};
    write(out / "fuzz_readmark_file" / "seed.tss", encode_readmark_file(records));
    return 0;
}
