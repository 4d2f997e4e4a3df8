/*
 * Turns blue-green-red rows into a PNG in memory and, separately, writes bytes to a file; failure
 * shows as an empty vector or as false with a message.
 */
#include "platform/window_png.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <png.h>

namespace tovrel {

std::vector<uint8_t> encode_bgr_png(const uint8_t* pixels, int32_t width, int32_t height,
                                    uint32_t stride) {
    if (!pixels || width <= 0 || height <= 0) {
        return {};
    }
    png_image image;
    // libpng's simplified interface expects a zeroed structure with only the version and picture
    // fields set.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_BGR;
    // Favours speed over a smaller file.
    image.flags = PNG_IMAGE_FLAG_FAST;
    // One pass into a buffer of the bound's size: asking libpng for the size
    // first would compress the image twice.
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
    std::vector<uint8_t> out(size);
    auto row_stride = static_cast<png_int_32>(stride);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels, row_stride, nullptr)) {
        png_image_free(&image);
        return {};
    }
    // libpng has replaced the bound in size with the bytes really written.
    out.resize(size);
    return out;
}

bool write_file_bytes(const std::string& path, const std::vector<uint8_t>& bytes,
                      std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that the file is closed even after a short write; buffered data may
    // fail only here.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        error = path + ": write failed";
    }
    return ok;
}

} // namespace tovrel
