/*
 * Decodes a BMP held in memory into separate colour and transparency pictures. The header fields
 * give the place of the colour table and the pixels, and the whole pixel extent is checked against
 * the data size before a picture is made or a row is read. Rows come out top-down whichever way
 * they are stored. The result is assigned only at the end, so a false return leaves out untouched.
 */
#include "graphics/bmp_reader.h"

#include "base/le.h"

#include <cstring>

namespace tovrel {
namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderSize = 40;

} // namespace

bool read_bmp(const uint8_t* file, size_t size, DecodedPicture& out) {
    if (size < kFileHeaderSize + kInfoHeaderSize || file[0] != 'B' || file[1] != 'M') {
        return false;
    }
    const uint8_t* info = file + kFileHeaderSize;
    const uint32_t info_size = load_u32le(info);
    const int32_t width = load_i32le(info + 4);
    const int32_t stored_height = load_i32le(info + 8);
    const int bits = load_u16le(info + 14);
    if (info_size < kInfoHeaderSize || (bits != 8 && bits != 24 && bits != 32)) {
        return false;
    }
    const bool top_down = stored_height < 0;
    // Widening before the negation matters: the lowest 32-bit value has no positive 32-bit
    // counterpart.
    const int64_t height = top_down ? -int64_t{stored_height} : stored_height;
    if (!picture_size_allowed(width, height)) {
        return false;
    }
    uint64_t colours = 0;
    const uint32_t used = load_u32le(info + 32);
    if (info_size >= 36 && used != 0) {
        colours = used;
    } else if (bits <= 15) {
        // A count of 0 stands for a full table, 256 entries at 8 bits; at 24 and 32 bits it means
        // no table.
        colours = uint64_t{1} << bits;
    }
    const uint64_t table = kFileHeaderSize + uint64_t{info_size};
    const uint64_t pixels_at = table + colours * 4;
    // Rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits take 15 bytes and occupy 16.
    const uint64_t file_stride = (uint64_t(width) * uint64_t(bits / 8) + 3) / 4 * 4;
    // The first test keeps size - pixels_at from wrapping around.
    if (pixels_at > size || file_stride * uint64_t(height) > size - pixels_at) {
        return false;
    }

    PictureImage image = make_picture_image(width, int32_t(height), bits == 8);
    if (bits == 8) {
        // Entries past 256 are not copied, though pixels_at has already stepped over them.
        const uint64_t copied = colours < 256 ? colours : 256;
        for (uint64_t i = 0; i < copied; ++i) {
            std::memcpy(&image.palette[4 * i], file + table + 4 * i, 3);
            image.palette[4 * i + 3] = 0;
        }
    }
    std::optional<PictureImage> alpha;
    bool any_alpha = false;
    if (bits == 32) {
        alpha = make_picture_image(width, int32_t(height), true);
    }
    for (int32_t y = 0; y < int32_t(height); ++y) {
        // With 3 rows stored bottom-up, picture row 0 is read from stored row 2.
        const int32_t stored_row = top_down ? y : int32_t(height) - 1 - y;
        const uint8_t* src = file + pixels_at + uint64_t(stored_row) * file_stride;
        uint8_t* dst = image.row(y);
        if (bits != 32) {
            std::memcpy(dst, src, size_t(width) * size_t(bits / 8));
            continue;
        }
        uint8_t* a = alpha->row(y);
        for (int32_t x = 0; x < width; ++x, src += 4, dst += 3) {
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
            a[x] = uint8_t(255 - src[3]);
            any_alpha |= src[3] != 0;
        }
    }
    out.colour = std::move(image);
    out.alpha.reset();
    if (any_alpha) {
        out.alpha = std::move(alpha);
    }
    return true;
}

} // namespace tovrel
