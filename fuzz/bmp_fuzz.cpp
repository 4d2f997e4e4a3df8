// Any bytes as a BMP file: refused, or a picture (and transparency picture) of
// consistent size, without reading outside the input.
#include "graphics/bmp_reader.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tovrel::DecodedPicture d;
    if (!tovrel::read_bmp(data, size, d)) {
        return 0;
    }
    const tovrel::PictureImage& c = d.colour;
    if (c.pixels.size() != size_t(c.stride) * size_t(c.height) ||
        (d.alpha && (d.alpha->width != c.width || d.alpha->height != c.height || c.is8bit))) {
        __builtin_trap();
    }
    return 0;
}
