// Any bytes as an RC8 file: refused or decoded inside its bounds, and a decoded
// picture written again reads back the same.
#include "graphics/rct_reader.h"
#include "graphics/rct_writer.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tovrel::PictureImage image;
    if (tovrel::read_rc8(data, size, image) != tovrel::RctStatus::Decoded) {
        return 0;
    }
    if (!image.is8bit || image.pixels.size() != size_t(image.stride) * size_t(image.height)) {
        __builtin_trap();
    }
    if (image.pixels.size() > (1u << 20)) {
        return 0;
    }
    std::vector<uint8_t> again = tovrel::write_rc8(image);
    tovrel::PictureImage back;
    if (tovrel::read_rc8(again.data(), again.size(), back) != tovrel::RctStatus::Decoded ||
        back.pixels != image.pixels || back.palette != image.palette) {
        __builtin_trap();
    }
    return 0;
}
