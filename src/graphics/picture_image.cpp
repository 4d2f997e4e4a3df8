/*
 * Makes blank pictures in the page layout and holds the size rules they follow: the row stride,
 * the largest size allowed, and the grey table that an 8-bit picture starts with.
 */
#include "graphics/picture_image.h"

#include <cassert>

namespace tovrel {

// Rounds a row up to whole 4-byte units: 5 pixels take 15 bytes in 24-bit and give 16, or 5 bytes
// in 8-bit and give 8.
uint32_t picture_stride(int32_t width, bool is8bit) {
    uint32_t bytes = is8bit ? uint32_t(width) : 3 * uint32_t(width);
    return (bytes + 3) / 4 * 4;
}

// The sides are tested first, which keeps the product small. 16384 x 4096 is exactly the pixel
// limit and passes; 16384 x 16384 does not.
bool picture_size_allowed(int64_t width, int64_t height) {
    return width >= 1 && height >= 1 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
           uint64_t(width * height) <= kMaxPicturePixels;
}

void set_grey_palette(PictureImage& image) {
    for (int i = 0; i < 256; ++i) {
        image.palette[4 * i] = image.palette[4 * i + 1] = image.palette[4 * i + 2] = uint8_t(i);
        image.palette[4 * i + 3] = 0;
    }
}

PictureImage make_picture_image(int32_t width, int32_t height, bool is8bit) {
    assert(picture_size_allowed(width, height));
    PictureImage image;
    image.width = width;
    image.height = height;
    image.is8bit = is8bit;
    image.stride = picture_stride(width, is8bit);
    image.pixels.assign(size_t(image.stride) * size_t(height), 0);
    if (is8bit) {
        set_grey_palette(image);
    }
    return image;
}

} // namespace tovrel
