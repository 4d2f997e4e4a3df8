/*
 * Converts between TvoImage and the bytes of a compiled script. Both directions walk the same
 * order: 16 signature bytes, three 32-bit words, the function table, the code size and the code.
 * Decoding checks each size against the bytes left before it allocates. On an error the image may
 * be partly filled.
 */
#include "vm/tvo_format.h"

#include "base/le.h"
#include "storage/scramble.h"

#include <cstring>

namespace tovrel {
namespace {

void put_u32(std::string& out, uint32_t v) {
    uint8_t b[4];
    store_u32le(b, v);
    out.append(reinterpret_cast<const char*>(b), 4);
}

} // namespace

std::string encode_tvo(const TvoImage& image, bool scrambled) {
    std::string out(scrambled ? kTvoSignatureScrambled : kTvoSignaturePlain, 16);
    put_u32(out, image.entry);
    put_u32(out, image.read_marks);
    put_u32(out, static_cast<uint32_t>(image.functions.size()));
    for (const TvoFunction& f : image.functions) {
        put_u32(out, f.hash);
        put_u32(out, f.offset);
    }
    put_u32(out, static_cast<uint32_t>(image.code.size()));
    size_t code_at = out.size();
    out.append(reinterpret_cast<const char*>(image.code.data()), image.code.size());
    // Scrambling happens in the output buffer, so image.code stays plain and the size is
    // unchanged.
    if (scrambled) {
        scramble_code(reinterpret_cast<uint8_t*>(out.data() + code_at), image.code.size());
    }
    return out;
}

TvoError decode_tvo(std::string_view bytes, TvoImage& image, bool* was_scrambled) {
    image = TvoImage{};
    if (bytes.size() < 16) {
        return TvoError::Truncated;
    }
    bool scrambled = std::memcmp(bytes.data(), kTvoSignatureScrambled, 16) == 0;
    if (!scrambled && std::memcmp(bytes.data(), kTvoSignaturePlain, 16) != 0) {
        return TvoError::BadSignature;
    }
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    size_t size = bytes.size();
    size_t pos = 16;
    auto take_u32 = [&](uint32_t& v) {
        if (size - pos < 4) {
            return false;
        }
        v = load_u32le(p + pos);
        pos += 4;
        return true;
    };
    uint32_t count = 0;
    // Dividing the remaining bytes by 8 avoids the overflow that count * 8 could have. A 44-byte
    // file has 16 bytes left after the three words, so count may be at most 2.
    if (!take_u32(image.entry) || !take_u32(image.read_marks) || !take_u32(count) ||
        (size - pos) / 8 < count) {
        return TvoError::Truncated;
    }
    // A count of 80000 needs a file of at least 10000 bytes.
    if (image.read_marks > kReadMarksAnyFile && image.read_marks / 8 > size) {
        return TvoError::TooManyReadMarks;
    }
    image.functions.resize(count);
    for (TvoFunction& f : image.functions) {
        // These reads cannot fail, since the count was checked against the bytes left.
        take_u32(f.hash);
        take_u32(f.offset);
    }
    uint32_t code_size = 0;
    if (!take_u32(code_size) || size - pos < code_size) {
        return TvoError::Truncated;
    }
    image.code.assign(p + pos, p + pos + code_size);
    if (scrambled) {
        scramble_code(image.code.data(), image.code.size());
    }
    // Set on success only; after an error the caller's flag is untouched.
    if (was_scrambled) {
        *was_scrambled = scrambled;
    }
    return TvoError::None;
}

} // namespace tovrel
