// Any bytes as a system file: refused or read without fault; what is read
// writes back to a file that reads to the same file again.
#include "persist/system_file_format.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::optional<tovrel::LoadedSystemFile> loaded =
        tovrel::decode_system_file(std::span<const uint8_t>(data, size));
    if (!loaded) {
        return 0;
    }
    std::vector<uint8_t> again =
        tovrel::encode_system_file(loaded->seen, loaded->eternals.values());
    std::optional<tovrel::LoadedSystemFile> twice = tovrel::decode_system_file(again);
    if (!twice || tovrel::encode_system_file(twice->seen, twice->eternals.values()) != again) {
        __builtin_trap();
    }
    return 0;
}
