// PNG pictures through libpng: every colour type at 8 bits, with or without a
// tRNS chunk, plain or Adam7 interlaced.
#pragma once

#include "graphics/picture_image.h"

#include <cstddef>
#include <cstdint>

namespace tovrel {

enum class TPngResult : int {
    Decoded = 0,
    OpenFailed = 1,
    ReadStructFailed = 2,
    InfoStructFailed = 3,
    UnsupportedColourType = 4,
    UnsupportedBitDepth = 5,
    UnsupportedInterlace = 6,
    ReadError = 7,
};

// Always a 24-bit colour picture; a transparency picture (255 minus the alpha)
// when the colour type carries alpha or the file has a tRNS chunk.
TPngResult read_png(const uint8_t* file, size_t size, DecodedPicture& out);

// The indices of a paletted PNG with its colour table, or the values of a grey
// PNG with the grey table, as an 8-bit picture. For the picture tool.
TPngResult read_png_indexed(const uint8_t* file, size_t size, PictureImage& out);

} // namespace tovrel
