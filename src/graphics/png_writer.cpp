/*
 * Encodes pictures as PNG files in memory through libpng's simplified write API. Each writer packs
 * its rows without padding into one buffer, describes them with image_header and passes both to
 * encode, which returns the file or an empty vector. Colour bytes stay in blue-green-red order
 * because the format flags declare it.
 */
#include "graphics/png_writer.h"

#include <cstring>
#include <png.h>

namespace tovrel {
namespace {

std::vector<uint8_t> encode(png_image& image, const std::vector<uint8_t>& pixels,
                            const void* colormap) {
    // The first call has no output buffer and only reports the size needed; the second writes and
    // updates size, to which the vector is then trimmed. A row stride of 0 means tightly packed
    // rows, which is why the callers strip the padding.
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, colormap)) {
        png_image_free(&image);
        return {};
    }
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, colormap)) {
        png_image_free(&image);
        return {};
    }
    out.resize(size);
    return out;
}

png_image image_header(const PictureImage& picture, png_uint_32 format) {
    png_image image;
    // libpng expects the fields not set below, its opaque pointer among them, to start as zero.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(picture.width);
    image.height = png_uint_32(picture.height);
    image.format = format;
    return image;
}

} // namespace

std::vector<uint8_t> write_png(const PictureImage& colour, const PictureImage* alpha) {
    const size_t w = size_t(colour.width);
    // An 8-bit picture ignores alpha. Its four-byte table entries lose their last byte to fit the
    // three-byte colormap.
    if (colour.is8bit) {
        png_image image = image_header(colour, PNG_FORMAT_BGR_COLORMAP);
        image.colormap_entries = 256;
        std::vector<uint8_t> pixels(w * size_t(colour.height));
        for (int32_t y = 0; y < colour.height; ++y) {
            std::memcpy(pixels.data() + y * w, colour.row(y), w);
        }
        uint8_t colormap[768];
        for (int i = 0; i < 256; ++i) {
            std::memcpy(colormap + 3 * i, &colour.palette[4 * i], 3);
        }
        return encode(image, pixels, colormap);
    }
    const bool with_alpha = alpha != nullptr;
    const size_t channels = with_alpha ? 4 : 3;
    png_image image = image_header(colour, with_alpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR);
    std::vector<uint8_t> pixels(w * channels * size_t(colour.height));
    for (int32_t y = 0; y < colour.height; ++y) {
        const uint8_t* s = colour.row(y);
        uint8_t* d = pixels.data() + y * w * channels;
        for (size_t x = 0; x < w; ++x, s += 3, d += channels) {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            if (with_alpha) {
                // Pixels outside a smaller transparency picture count as transparency 0 and come
                // out with opacity 255.
                bool inside = int32_t(x) < alpha->width && y < alpha->height;
                d[3] = uint8_t(255 - (inside ? alpha->row(y)[x] : 0));
            }
        }
    }
    return encode(image, pixels, nullptr);
}

std::vector<uint8_t> write_grey_png(const PictureImage& grey) {
    const size_t w = size_t(grey.width);
    png_image image = image_header(grey, PNG_FORMAT_GRAY);
    std::vector<uint8_t> pixels(w * size_t(grey.height));
    for (int32_t y = 0; y < grey.height; ++y) {
        std::memcpy(pixels.data() + y * w, grey.row(y), w);
    }
    return encode(image, pixels, nullptr);
}

} // namespace tovrel
