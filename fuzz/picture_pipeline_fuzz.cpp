// Any bytes as the pictures behind one name: a picture that may be a difference
// against a base, the base in one of the formats, and a transparency picture.
// Loading each through the picture cache must refuse or give a whole picture.
#include "graphics/pictures.h"
#include "platform/headless/headless_platform.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace tovrel;

namespace {

const std::filesystem::path& game_folder() {
    static std::filesystem::path folder = [] {
        char pattern[] = "/tmp/fuzz-pictures-XXXXXX";
        std::filesystem::path p = mkdtemp(pattern) ? pattern : "/tmp/fuzz-pictures";
        return p;
    }();
    return folder;
}

// The next part: a 16-bit little-endian length, then that many bytes.
std::string_view take(std::string_view& rest) {
    if (rest.size() < 2) {
        std::string_view all = rest;
        rest = {};
        return all;
    }
    size_t n = size_t(uint8_t(rest[0])) | size_t(uint8_t(rest[1])) << 8;
    rest.remove_prefix(2);
    std::string_view part = rest.substr(0, n);
    rest.remove_prefix(part.size());
    return part;
}

void check(Pictures& pictures, std::string_view name) {
    ResolvedPicture r = resolve_picture(pictures, name);
    if (!r.found) {
        return;
    }
    std::shared_ptr<const PictureImage> p = load_picture_shared(pictures, r.name);
    if (p && p->pixels.size() != size_t(p->stride) * size_t(p->height)) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    static const char* const kBase[] = {"base.png", "base.rct", "base.bmp", "base.rc8"};
    const std::filesystem::path folder = game_folder() / "data";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string_view top = take(rest);
    std::string_view base = take(rest);
    std::ofstream(folder / "top.rct", std::ios::binary) << top;
    std::ofstream(folder / kBase[data[0] % 4], std::ios::binary) << base;
    std::ofstream(folder / "top_.rc8", std::ios::binary) << rest;

    static HeadlessPlatform platform(nullptr);
    static MessageBoxes boxes(platform);
    Storage storage(boxes, game_folder());
    register_group(storage, "data", false);
    Pictures pictures{storage, boxes};
    pictures.hooks.warning = [](std::string_view) {};
    for (const char* name : {"top", "top_", "base", "base_"}) {
        check(pictures, name);
    }
    return 0;
}
