// Glyph cache files made from small inputs: the sizes, the used count, a few
// table entries (key, advance, offset) and the data block come from the bytes,
// so that every check of the reader is reached. A file that is taken must name
// only bytes inside its data block and must write back the same tables and data.
#include "text/glyph_cache.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

uint32_t take32(const uint8_t*& p, const uint8_t* end) {
    uint32_t v = 0;
    for (int i = 0; i < 4 && p < end; ++i) {
        v |= uint32_t(*p++) << (8 * i);
    }
    return v;
}

void put32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        s[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint8_t* p = data;
    const uint8_t* end = data + size;
    int32_t width = int32_t(take32(p, end)), height = int32_t(take32(p, end));
    uint32_t used = take32(p, end);
    size_t entries = p < end ? *p++ % 16 : 0;
    std::string file(tovrel::kGlyphCacheHead, '\0');
    file[0] = 'F';
    put32(file, 260, uint32_t(width));
    put32(file, 264, uint32_t(height));
    put32(file, 327952, used);
    for (size_t e = 0; e < entries && end - p >= 7; ++e) {
        uint16_t key = uint16_t(p[0] | p[1] << 8);
        file[268 + key] = char(p[2]);
        p += 3;
        put32(file, 65804 + 4 * size_t(key), take32(p, end));
    }
    file.append(reinterpret_cast<const char*>(p), size_t(end - p));

    tovrel::GlyphCache c;
    if (!tovrel::read_glyph_cache(c, file, "F", width, height)) {
        return 0;
    }
    for (size_t k = 0; k < tovrel::kGlyphKeys; ++k) {
        if (const uint8_t* image = c.image(uint16_t(k))) {
            size_t last = size_t(image - c.data.data()) + size_t(c.advance[k]) * size_t(c.rows());
            if (last > c.used) {
                __builtin_trap();
            }
        }
    }
    std::string back = tovrel::glyph_cache_bytes(c);
    if (std::memcmp(back.data() + 260, file.data() + 260, 327948 - 260) != 0 ||
        std::memcmp(back.data() + tovrel::kGlyphCacheHead, file.data() + tovrel::kGlyphCacheHead,
                    c.used) != 0) {
        __builtin_trap();
    }
    return 0;
}
