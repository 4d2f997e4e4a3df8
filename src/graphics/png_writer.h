// PNG files of our pictures, for the picture tool and for tests.
#pragma once

#include "graphics/picture_image.h"

#include <cstdint>
#include <vector>

namespace tovrel {

// A 24-bit picture as RGB, or as RGBA with opacity 255 minus the transparency
// picture when one is given; an 8-bit picture as a 256-colour paletted PNG.
// Empty when libpng refuses.
std::vector<uint8_t> write_png(const PictureImage& colour, const PictureImage* alpha = nullptr);

// An 8-bit picture's values as a grey PNG.
std::vector<uint8_t> write_grey_png(const PictureImage& grey);

} // namespace tovrel
