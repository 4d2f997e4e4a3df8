/*
 * Decodes a PNG through libpng's simplified API, reading the header first so that the caller's
 * buffer can be sized before the pixels are converted into it.
 */
#include "rgb_png.h"

#include <cstring>
#include <png.h>

namespace tovrel::test {

bool read_rgb_png(const std::filesystem::path& path, Rgb& out) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.string().c_str())) {
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    out.width = int32_t(image.width);
    out.height = int32_t(image.height);
    out.pixels.resize(PNG_IMAGE_SIZE(image));
    // If this fails, out already has its new size, so its pixels must not be used.
    bool ok = png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

} // namespace tovrel::test
