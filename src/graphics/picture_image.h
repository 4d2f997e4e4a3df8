// A decoded picture in the memory layout of a page: rows top-down, stride a
// multiple of 4 bytes, 24-bit pixels blue-green-red, 8-bit pixels indexing a
// 256-entry colour table of blue, green, red, 0.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace tovrel {

// Larger pictures are refused as damaged rather than allocated.
constexpr int32_t kMaxPictureSide = 16384;
constexpr uint64_t kMaxPicturePixels = uint64_t{1} << 26;

struct PictureImage {
    int32_t width = 0;
    int32_t height = 0;
    bool is8bit = false;
    uint32_t stride = 0;
    std::vector<uint8_t> pixels;         // stride x height
    std::array<uint8_t, 1024> palette{}; // 8-bit only

    uint8_t* row(int32_t y) { return pixels.data() + size_t(y) * stride; }
    const uint8_t* row(int32_t y) const { return pixels.data() + size_t(y) * stride; }
};

// A picture file's colour picture and, where the file carries transparency, its
// 8-bit transparency picture (0 opaque, 255 transparent) of the same size.
struct DecodedPicture {
    PictureImage colour;
    std::optional<PictureImage> alpha;
};

uint32_t picture_stride(int32_t width, bool is8bit);
bool picture_size_allowed(int64_t width, int64_t height);
// Zero-filled; 8-bit pictures get the grey table. The size must be allowed.
PictureImage make_picture_image(int32_t width, int32_t height, bool is8bit);
void set_grey_palette(PictureImage& image);

} // namespace tovrel
