/*
 * Turns a picture into a complete RCT or RC8 file in memory. Rows are first packed without their
 * stride padding, then walked once: pixels without a usable match collect in a literal run, which
 * is flushed before the next back-reference and again at the end. The header is put together only
 * after compression, because it carries the size of the finished data. For a keyed RCT file that
 * size also covers the check value, which is appended and scrambled together with the pixels.
 */
#include "graphics/rct_writer.h"

#include "base/le.h"
#include "graphics/rct_format.h"

#include <algorithm>
#include <cstring>

namespace tovrel {
namespace {

// Low byte first; v must fit 16 bits, which the callers ensure by capping their run lengths.
void put_u16(std::vector<uint8_t>& out, size_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

// Literal runs of units of unit_size bytes: t + 1 units, or 127 and a uint16 + 128.
void put_literals(std::vector<uint8_t>& out, const uint8_t* units, size_t count, size_t unit_size) {
    while (count > 0) {
        // The cap keeps n - 128 within a uint16, so longer runs are split. Example: 200 units give
        // the bytes 127, 72, 0 and then the units.
        size_t n = std::min<size_t>(count, 65535 + 128);
        if (n <= 127) {
            out.push_back(uint8_t(n - 1));
        } else {
            out.push_back(127);
            put_u16(out, n - 128);
        }
        out.insert(out.end(), units, units + n * unit_size);
        units += n * unit_size;
        count -= n;
    }
}

struct Match {
    size_t length = 0;
    int index = 0;
};

// The longest match among the offsets that point strictly behind pos (in units).
template <size_t Count, size_t Unit>
Match longest_match(const uint8_t* packed, size_t pos, size_t units,
                    const std::array<int64_t, Count>& offsets, size_t limit) {
    Match best;
    // Stops the match at the end of the picture and at the longest length the caller's token can
    // hold.
    const size_t most = std::min(limit, units - pos);
    for (size_t i = 0; i < Count; ++i) {
        int64_t back = -offsets[i];
        if (back <= 0 || uint64_t(back) > pos) {
            continue;
        }
        const uint8_t* src = packed + (pos - size_t(back)) * Unit;
        const uint8_t* cur = packed + pos * Unit;
        size_t n = 0;
        // The source may overlap the pixels being matched: one unit back, a run of equal pixels
        // matches itself, and copying forward unit by unit rebuilds it.
        while (n < most && std::memcmp(src + n * Unit, cur + n * Unit, Unit) == 0) {
            ++n;
        }
        // Equal lengths keep the lower index; a length of 0 means that no offset matched.
        if (n > best.length) {
            best = {n, int(i)};
            if (n == most) {
                break;
            }
        }
    }
    return best;
}

} // namespace

std::vector<uint8_t> compress_rct_pixels(const uint8_t* packed, int32_t width, size_t pixels) {
    std::vector<uint8_t> out;
    if (pixels == 0) {
        return out;
    }
    const std::array<int64_t, 32> offsets = rct_offsets(width);
    // The first pixel has nothing behind it to refer to, so it is stored raw without a tag and the
    // walk starts at pixel 1.
    out.insert(out.end(), packed, packed + 3);
    size_t pos = 1;
    size_t literal_start = 1;
    while (pos < pixels) {
        Match m = longest_match<32, 3>(packed, pos, pixels, offsets, 65535 + 4);
        // Even a single matching pixel is taken, since its token is one byte against three for the
        // literal.
        if (m.length == 0) {
            ++pos;
            continue;
        }
        put_literals(out, packed + literal_start * 3, pos - literal_start, 3);
        // Bit 7 marks a back-reference, the next five bits hold the offset index and the low two
        // the length. Example: index 5 with length 3 gives 0x96; with length 10 it gives 0x97, 6,
        // 0.
        uint8_t t = uint8_t(0x80 | (m.index << 2));
        if (m.length <= 3) {
            out.push_back(uint8_t(t | (m.length - 1)));
        } else {
            out.push_back(uint8_t(t | 3));
            put_u16(out, m.length - 4);
        }
        pos += m.length;
        literal_start = pos;
    }
    put_literals(out, packed + literal_start * 3, pos - literal_start, 3);
    return out;
}

std::vector<uint8_t> compress_rc8_pixels(const uint8_t* packed, int32_t width, size_t pixels) {
    std::vector<uint8_t> out;
    if (pixels == 0) {
        return out;
    }
    const std::array<int64_t, 16> offsets = rc8_offsets(width);
    out.push_back(packed[0]);
    size_t pos = 1;
    size_t literal_start = 1;
    while (pos < pixels) {
        Match m = longest_match<16, 1>(packed, pos, pixels, offsets, 65535 + 10);
        // The length field starts at 3, so shorter matches stay literals.
        if (m.length < 3) {
            ++pos;
            continue;
        }
        put_literals(out, packed + literal_start, pos - literal_start, 1);
        // Four index bits and three length bits, where 7 announces a uint16. Example: index 2 with
        // length 12 gives 0x97, 2, 0.
        uint8_t d = uint8_t(0x80 | (m.index << 3));
        if (m.length <= 9) {
            out.push_back(uint8_t(d | (m.length - 3)));
        } else {
            out.push_back(uint8_t(d | 7));
            put_u16(out, m.length - 10);
        }
        pos += m.length;
        literal_start = pos;
    }
    put_literals(out, packed + literal_start, pos - literal_start, 1);
    return out;
}

namespace {

std::vector<uint8_t> packed_rows(const PictureImage& image, size_t row_bytes) {
    std::vector<uint8_t> packed(row_bytes * size_t(image.height));
    for (int32_t y = 0; y < image.height; ++y) {
        std::memcpy(packed.data() + size_t(y) * row_bytes, image.row(y), row_bytes);
    }
    return packed;
}

void put_size_fields(std::vector<uint8_t>& out, const PictureImage& image, size_t data_size) {
    uint8_t fields[12];
    store_u32le(fields, uint32_t(image.width));
    store_u32le(fields + 4, uint32_t(image.height));
    store_u32le(fields + 8, uint32_t(data_size));
    out.insert(out.end(), fields, fields + 12);
}

} // namespace

std::vector<uint8_t> write_rct(const PictureImage& image, const RctWriteOptions& options) {
    if (options.base_name.size() > kMaxBaseNameLength) {
        return {};
    }
    const size_t row_bytes = size_t(image.width) * 3;
    std::vector<uint8_t> packed = packed_rows(image, row_bytes);
    std::vector<uint8_t> data =
        compress_rct_pixels(packed.data(), image.width, size_t(image.width) * image.height);
    if (options.key) {
        // The check value goes in before scrambling, so it is scrambled too, and it counts in the
        // data size written below.
        data.insert(data.end(), kRctCheckValue.begin(), kRctCheckValue.end());
        // The key stream is its own inverse.
        unscramble_picture(*options.key, data.data(), data.size());
    }
    const bool difference = !options.base_name.empty();
    const auto& signature = options.key ? (difference ? kRctScrambledDifference : kRctScrambled)
                                        : (difference ? kRctDifference : kRctPlain);
    std::vector<uint8_t> out(signature.begin(), signature.end());
    put_size_fields(out, image, data.size());
    // The base name stays unscrambled between the size fields and the data, and the data size
    // leaves it out.
    if (difference) {
        put_u16(out, options.base_name.size());
        out.insert(out.end(), options.base_name.begin(), options.base_name.end());
    }
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::vector<uint8_t> write_rc8(const PictureImage& image) {
    std::vector<uint8_t> packed = packed_rows(image, size_t(image.width));
    std::vector<uint8_t> data =
        compress_rc8_pixels(packed.data(), image.width, size_t(image.width) * image.height);
    std::vector<uint8_t> out(kRc8Signature.begin(), kRc8Signature.end());
    put_size_fields(out, image, data.size());
    for (int i = 0; i < 256; ++i) {
        // Palette entries take four bytes in memory but three in the file; the fourth is dropped,
        // giving 768 bytes that the data size does not count.
        out.insert(out.end(), &image.palette[4 * i], &image.palette[4 * i] + 3);
    }
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

} // namespace tovrel
