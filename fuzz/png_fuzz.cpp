// Any bytes as a PNG file through libpng: a result code, or a 24-bit picture
// and its transparency picture of the same size; a decoded picture written
// again reads back the same.
#include "graphics/png_reader.h"
#include "graphics/png_writer.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tovrel::DecodedPicture d;
    if (tovrel::read_png(data, size, d) != tovrel::TPngResult::Decoded) {
        return 0;
    }
    const tovrel::PictureImage& c = d.colour;
    if (c.is8bit || c.pixels.size() != size_t(c.stride) * size_t(c.height) ||
        (d.alpha && (d.alpha->width != c.width || d.alpha->height != c.height))) {
        __builtin_trap();
    }
    if (c.pixels.size() > (1u << 20)) {
        return 0;
    }
    std::vector<uint8_t> again = tovrel::write_png(c, d.alpha ? &*d.alpha : nullptr);
    tovrel::DecodedPicture back;
    if (tovrel::read_png(again.data(), again.size(), back) != tovrel::TPngResult::Decoded ||
        back.colour.pixels != c.pixels ||
        (d.alpha && (!back.alpha || back.alpha->pixels != d.alpha->pixels))) {
        __builtin_trap();
    }
    return 0;
}
