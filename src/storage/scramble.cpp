/*
 * Runs both scramblers through xor_key_stream: script code with the fixed kCodeKeyTable, pictures
 * with a table derived from it and the password's hash.
 */
#include "storage/scramble.h"

#include "base/le.h"
#include "storage/code_key_table.h"
#include "storage/name_hash.h"

namespace tovrel {

void xor_key_stream(const KeyTable& key, uint8_t* data, size_t length) {
    constexpr size_t kBlock = 1024;
    size_t whole = length - length % kBlock;
    for (size_t block = 0; block < whole; block += kBlock) {
        uint8_t* p = data + block;
        for (size_t i = 0; i < 256; ++i) {
            store_u32le(p + 4 * i, load_u32le(p + 4 * i) ^ key[i]);
        }
    }
    for (size_t j = whole; j < length; ++j) {
        size_t k = j - whole;
        // The tail uses the same byte order as the whole blocks: at k = 5 it takes key[1] shifted
        // right by 8.
        data[j] ^= static_cast<uint8_t>(key[k / 4] >> (8 * (k % 4)));
    }
}

void scramble_code(uint8_t* data, size_t length) {
    xor_key_stream(kCodeKeyTable, data, length);
}

void set_picture_password(PictureKey& key, std::string_view password) {
    if (password.empty()) {
        return;
    }
    uint32_t h = name_hash(password);
    uint32_t b = h & 0xFF;
    for (uint32_t k = 0; k < 256; ++k) {
        // The low hash byte picks the starting word, wrapping at 256: with b = 254, k = 1 takes
        // word 255 and k = 2 word 0.
        key.table[k] = kCodeKeyTable[(b + k) % 256] ^ h;
    }
}

void unscramble_picture(const PictureKey& key, uint8_t* data, size_t length) {
    xor_key_stream(key.table, data, length);
}

} // namespace tovrel
