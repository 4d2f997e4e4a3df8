// Any bytes as a save file: the loader refuses or accepts them without fault,
// and what it accepts writes back to the same bytes' meaning (a second load of
// the re-written file gives the same file again).
#include "persist/save_file_format.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> bytes(data, size);
    tovrel::save_title_of(bytes);
    tovrel::save_thumbnail_of(bytes);
    std::optional<tovrel::LoadedSave> save = tovrel::decode_save_file(bytes);
    if (!save) {
        return 0;
    }
    std::vector<uint8_t> again = tovrel::encode_save_file(save->state, save->thumbnail);
    std::optional<tovrel::LoadedSave> twice = tovrel::decode_save_file(again);
    if (!twice || tovrel::encode_save_file(twice->state, twice->thumbnail) != again) {
        __builtin_trap();
    }
    return 0;
}
