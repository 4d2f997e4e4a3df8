/*
 * Decodes RCT and RC8 files into pictures and fills the marked pixels of difference pictures from
 * their base. Both readers parse the header, check its sizes, expand the compressed data into
 * tightly packed rows at the start of the image buffer, and then call spread_packed_rows to move
 * the rows to their stride. read_rct also unscrambles a private copy of the data first when the
 * header asks for it. It returns a difference picture with its markers still in place;
 * merge_difference is a separate step for the caller, once the base named in the header is loaded.
 */
#include "graphics/rct_reader.h"

#include "base/le.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tovrel {
namespace {

// Byte-by-byte semantics (an overlapping source repeats its bytes), done in
// growing non-overlapping blocks: any multiple of the distance is a period.
inline void copy_back(uint8_t* out, size_t dst, size_t src, size_t n) {
    // src stays put while dst advances, so the usable block grows: distance 3 and n 12 copy 3, 6
    // and then 3 bytes. src must be below dst, or k would be 0 and the loop would not end; the
    // decoders reject such distances beforehand.
    while (n > 0) {
        size_t k = std::min(n, dst - src);
        std::memcpy(out + dst, out + src, k);
        dst += k;
        n -= k;
    }
}

// Pictures with more pixels than the data could describe are damaged; this
// keeps a short damaged file from asking for a huge picture.
bool plausible(uint64_t pixels, uint64_t data_size, uint64_t longest_token) {
    // The longest back-reference takes three bytes, and the leading 1 is the raw first pixel. For
    // RCT, 30 data bytes allow 1 + 11 * 65539 = 720,930 pixels, so a 1000x1000 picture is refused.
    return pixels <= 1 + (data_size / 3 + 1) * longest_token;
}

} // namespace

bool expand_rct_pixels(const uint8_t* data, size_t size, int32_t width, uint8_t* out,
                       size_t pixels) {
    if (pixels == 0 || size < 3) {
        return false;
    }
    std::array<int64_t, 32> offsets = rct_offsets(width);
    const size_t end = pixels * 3;
    // The first pixel is stored raw, which gives the earliest back-reference something to copy.
    std::memcpy(out, data, 3);
    size_t in = 3;
    size_t pos = 3;
    while (pos < end) {
        if (in >= size) {
            return false;
        }
        uint8_t t = data[in++];
        size_t n;
        // In a back-reference, bits 2 to 6 choose the offset and the low two bits the length. 0x85
        // means offset entry 1, two pixels back, and a length of 2 pixels. Low bits of 3 announce
        // a 16-bit length, counted from 4.
        if (t & 0x80) {
            n = (t & 3) + 1;
            if ((t & 3) == 3) {
                if (size - in < 2) {
                    return false;
                }
                n = size_t{load_u16le(data + in)} + 4;
                in += 2;
            }
            int64_t back = -offsets[(t >> 2) & 31] * 3;
            // Refuses offsets that point at or after the current pixel, as narrow widths produce,
            // and those that reach before the start of the picture.
            if (back <= 0 || uint64_t(back) > pos) {
                return false;
            }
            // A token may run past the last pixel; the surplus is dropped and does not count as
            // damage.
            size_t bytes = std::min(n * 3, end - pos);
            copy_back(out, pos, pos - size_t(back), bytes);
            pos += bytes;
        } else {
            // Otherwise t + 1 raw pixels follow: 5 means 6 pixels, 18 bytes. 127 announces a
            // 16-bit count, added to 128.
            n = size_t{t} + 1;
            if (t == 127) {
                if (size - in < 2) {
                    return false;
                }
                n = size_t{load_u16le(data + in)} + 128;
                in += 2;
            }
            size_t bytes = std::min(n * 3, end - pos);
            // Tested after the clamp, so only bytes that will be copied have to be present.
            if (size - in < bytes) {
                return false;
            }
            std::memcpy(out + pos, data + in, bytes);
            in += bytes;
            pos += bytes;
        }
    }
    return true;
}

bool expand_rc8_pixels(const uint8_t* data, size_t size, int32_t width, uint8_t* out,
                       size_t pixels) {
    if (pixels == 0 || size < 1) {
        return false;
    }
    std::array<int64_t, 16> offsets = rc8_offsets(width);
    out[0] = data[0];
    size_t in = 1;
    size_t pos = 1;
    while (pos < pixels) {
        if (in >= size) {
            return false;
        }
        uint8_t d = data[in++];
        size_t n;
        // The layout differs from RCT: bits 3 to 6 choose one of 16 offsets and the low three bits
        // give lengths 3 to 9. 0x8A copies 5 bytes from 2 back. Low bits of 7 announce a 16-bit
        // length, counted from 10.
        if (d & 0x80) {
            n = (d & 7) + 3;
            if ((d & 7) == 7) {
                if (size - in < 2) {
                    return false;
                }
                n = size_t{load_u16le(data + in)} + 10;
                in += 2;
            }
            int64_t back = -offsets[(d >> 3) & 15];
            if (back <= 0 || uint64_t(back) > pos) {
                return false;
            }
            n = std::min(n, pixels - pos);
            copy_back(out, pos, pos - size_t(back), n);
            pos += n;
        } else {
            n = size_t{d} + 1;
            if (d == 127) {
                if (size - in < 2) {
                    return false;
                }
                n = size_t{load_u16le(data + in)} + 128;
                in += 2;
            }
            n = std::min(n, pixels - pos);
            if (size - in < n) {
                return false;
            }
            std::memcpy(out + pos, data + in, n);
            in += n;
            pos += n;
        }
    }
    return true;
}

void spread_packed_rows(PictureImage& image, size_t row_bytes) {
    if (row_bytes == image.stride) {
        return;
    }
    // Goes from the last row up, because each row moves towards the end. With 9 bytes per row and
    // stride 12, moving row 1 to 12..20 first would overwrite row 2, still packed at 18..26. Row 0
    // is already in place and only needs its padding cleared.
    for (int32_t y = image.height - 1; y > 0; --y) {
        std::memmove(image.row(y), image.pixels.data() + size_t(y) * row_bytes, row_bytes);
        std::memset(image.row(y) + row_bytes, 0, image.stride - row_bytes);
    }
    std::memset(image.row(0) + row_bytes, 0, image.stride - row_bytes);
}

RctStatus read_rct(const uint8_t* file, size_t size, const PictureKey& key, RctHeader& header,
                   PictureImage& image) {
    std::optional<RctHeader> parsed = parse_rct_header(file, size);
    // The parser has made sure that data_offset does not exceed size, so the subtraction cannot
    // wrap.
    if (!parsed || !picture_size_allowed(parsed->width, parsed->height) ||
        parsed->data_size > size - parsed->data_offset) {
        return RctStatus::Damaged;
    }
    // Set before the remaining checks, so the caller has the header even when the result is
    // WrongKey.
    header = *parsed;
    const uint64_t pixels = uint64_t(header.width) * uint64_t(header.height);
    if (!plausible(pixels, header.data_size, 65539)) {
        return RctStatus::Damaged;
    }
    const uint8_t* data = file + header.data_offset;
    size_t data_size = header.data_size;
    std::vector<uint8_t> clear;
    if (header.scrambled) {
        // The file bytes are const, so unscrambling works on a copy, which must live until the
        // expansion is done.
        clear.assign(data, data + data_size);
        unscramble_picture(key, clear.data(), clear.size());
        // The length test comes first because end() - 2 needs two bytes to exist. On a mismatch
        // the caller still gets a picture of the right size, with nothing decoded into it.
        if (data_size < kRctCheckValue.size() ||
            !std::equal(kRctCheckValue.begin(), kRctCheckValue.end(), clear.end() - 2)) {
            image = make_picture_image(header.width, header.height, false);
            return RctStatus::WrongKey;
        }
        data = clear.data();
        // The check bytes are not pixel data and are kept from the decoder.
        data_size -= kRctCheckValue.size();
    }
    image = make_picture_image(header.width, header.height, false);
    if (!expand_rct_pixels(data, data_size, header.width, image.pixels.data(), pixels)) {
        // Drops the partly decoded picture, so a damaged file leaves an empty image.
        image = {};
        return RctStatus::Damaged;
    }
    spread_packed_rows(image, size_t(header.width) * 3);
    return RctStatus::Decoded;
}

RctStatus read_rc8(const uint8_t* file, size_t size, PictureImage& image) {
    std::optional<Rc8Header> header = parse_rc8_header(file, size);
    if (!header || !picture_size_allowed(header->width, header->height) ||
        header->data_size > size - kRc8HeaderSize) {
        return RctStatus::Damaged;
    }
    const uint64_t pixels = uint64_t(header->width) * uint64_t(header->height);
    if (!plausible(pixels, header->data_size, 65545)) {
        return RctStatus::Damaged;
    }
    image = make_picture_image(header->width, header->height, true);
    for (int i = 0; i < 256; ++i) {
        // The file stores three bytes per colour, the picture four; the last is set to zero.
        std::memcpy(&image.palette[4 * i], header->colours + 3 * i, 3);
        image.palette[4 * i + 3] = 0;
    }
    if (!expand_rc8_pixels(file + kRc8HeaderSize, header->data_size, header->width,
                           image.pixels.data(), pixels)) {
        image = {};
        return RctStatus::Damaged;
    }
    spread_packed_rows(image, size_t(header->width));
    return RctStatus::Decoded;
}

void merge_difference(PictureImage& picture, const PictureImage& base) {
    if (picture.is8bit || base.is8bit) {
        return;
    }
    // Only the area common to both pictures is merged, so markers outside the base stay pure red.
    const int32_t w = std::min(picture.width, base.width);
    const int32_t h = std::min(picture.height, base.height);
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* p = picture.row(y);
        const uint8_t* b = base.row(y);
        for (int32_t x = 0; x < w; ++x, p += 3, b += 3) {
            if (p[0] == kDifferenceMarker[0] && p[1] == kDifferenceMarker[1] &&
                p[2] == kDifferenceMarker[2]) {
                p[0] = b[0];
                p[1] = b[1];
                p[2] = b[2];
            }
        }
    }
}

} // namespace tovrel
