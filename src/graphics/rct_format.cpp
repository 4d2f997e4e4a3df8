/*
 * Recognises RCT and RC8 files by their first eight bytes and reads their little-endian headers,
 * and builds the tables of back-reference distances for the pixel decoders. The parsers guarantee
 * only that the header lies inside the given bytes; dimensions and data size are passed on
 * unchecked for the caller to judge.
 */
#include "graphics/rct_format.h"

#include "base/le.h"

#include <cstring>

namespace tovrel {
namespace {

bool signature_is(const uint8_t* data, const std::array<uint8_t, 8>& signature) {
    // Reads eight bytes without a length test, so callers compare size first.
    return std::memcmp(data, signature.data(), signature.size()) == 0;
}

} // namespace

bool is_rct_signature(const uint8_t* data, size_t size) {
    return size >= kSignatureSize &&
           (signature_is(data, kRctPlain) || signature_is(data, kRctDifference) ||
            signature_is(data, kRctScrambled) || signature_is(data, kRctScrambledDifference));
}

bool is_rc8_signature(const uint8_t* data, size_t size) {
    return size >= kSignatureSize && signature_is(data, kRc8Signature);
}

std::optional<RctHeader> parse_rct_header(const uint8_t* data, size_t size) {
    if (size < kRctHeaderSize || !is_rct_signature(data, size)) {
        return std::nullopt;
    }
    RctHeader h;
    // The signature already matched one of four variants, so one byte settles each flag.
    h.scrambled = data[5] == 'S';
    h.difference = data[7] == '1';
    h.width = load_i32le(data + 8);
    h.height = load_i32le(data + 12);
    h.data_size = load_u32le(data + 16);
    h.data_offset = kRctHeaderSize;
    if (h.difference) {
        if (size < kRctHeaderSize + 2) {
            return std::nullopt;
        }
        // A two-byte length and the name follow the fixed header: a 9-byte name starts at 22 and
        // puts the pixel data at 31.
        size_t length = load_u16le(data + kRctHeaderSize);
        if (length > kMaxBaseNameLength || size < kRctHeaderSize + 2 + length) {
            return std::nullopt;
        }
        h.base_name.assign(reinterpret_cast<const char*>(data + kRctHeaderSize + 2), length);
        h.data_offset = kRctHeaderSize + 2 + length;
    }
    return h;
}

std::optional<Rc8Header> parse_rc8_header(const uint8_t* data, size_t size) {
    if (size < kRc8HeaderSize || !is_rc8_signature(data, size)) {
        return std::nullopt;
    }
    Rc8Header h;
    h.width = load_i32le(data + 8);
    h.height = load_i32le(data + 12);
    h.data_size = load_u32le(data + 16);
    // Points into the caller's buffer, which must outlive the returned header.
    h.colours = data + 20;
    return h;
}

std::array<int64_t, 32> rct_offsets(int32_t width) {
    const int64_t w = width;
    std::array<int64_t, 32> o{};
    // Tokens carry an index into this table, so the order is part of the format. For width 100,
    // entries 0 to 5 are -1 to -6, entry 9 is -100 (directly above) and entry 29 is -400. Very
    // narrow pictures produce offsets of zero or more, which the decoder has to reject.
    for (int i = 0; i < 6; ++i) {
        o[i] = -(i + 1);
    }
    for (int row = 1; row <= 3; ++row) {
        for (int i = 0; i < 7; ++i) {
            o[6 + 7 * (row - 1) + i] = -row * w + 3 - i;
        }
    }
    for (int i = 0; i < 5; ++i) {
        o[27 + i] = -4 * w + 2 - i;
    }
    return o;
}

std::array<int64_t, 16> rc8_offsets(int32_t width) {
    const int64_t w = width;
    return {-1,     -2,     -3,     -4,         -w + 3,     -w + 2, -w + 1,     -w,
            -w - 1, -w - 2, -w - 3, -2 * w + 2, -2 * w + 1, -2 * w, -2 * w - 1, -2 * w - 2};
}

} // namespace tovrel
