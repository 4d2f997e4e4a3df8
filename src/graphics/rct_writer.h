// Writers of RCT and RC8 files: a greedy search over the format's fixed
// back-reference offsets, taking the longest match at each pixel.
#pragma once

#include "graphics/picture_image.h"
#include "storage/scramble.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace tovrel {

// Packed pixels (rows of width pixels, no padding) to the compressed stream.
std::vector<uint8_t> compress_rct_pixels(const uint8_t* packed, int32_t width, size_t pixels);
std::vector<uint8_t> compress_rc8_pixels(const uint8_t* packed, int32_t width, size_t pixels);

struct RctWriteOptions {
    const PictureKey* key = nullptr; // scrambles when set
    std::string_view base_name;      // Shift-JIS; a difference picture when not empty
};

// A 24-bit picture as an RCT file; empty when the base name is too long.
std::vector<uint8_t> write_rct(const PictureImage& image, const RctWriteOptions& options);
// An 8-bit picture and its colour table as an RC8 file.
std::vector<uint8_t> write_rc8(const PictureImage& image);

} // namespace tovrel
