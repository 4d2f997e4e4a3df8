/*
 * Checks scramble_code and the table made from a picture password against a plain model of the
 * key. key_byte reads the table as a stream of 1024 bytes that repeats, lowest byte of a word
 * first. Data is XORed with that stream, so a second call on the same bytes restores them.
 */
#include "storage/code_key_table.h"
#include "storage/name_hash.h"
#include "storage/scramble.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace tovrel {
namespace {

uint8_t key_byte(const KeyTable& key, size_t j) {
    // For j = 1025 the position wraps to 1, which is word 0 shifted right by 8 bits.
    return static_cast<uint8_t>(key[(j % 1024) / 4] >> (8 * (j % 4)));
}

std::vector<uint8_t> random_bytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v) {
        b = static_cast<uint8_t>(rng());
    }
    return v;
}

TEST(Scramble, WordBlocksMatchTheByteStreamAtAnyAlignment) {
    // The lengths lie around the 1024-byte period and include some that are not a multiple of 4,
    // to reach whole blocks, wraps and leftover bytes. Offsets 1 and 3 start the data off a word
    // boundary.
    for (size_t length : {0u, 1u, 3u, 1023u, 1024u, 1025u, 2048u, 4103u}) {
        for (size_t misalign : {0u, 1u, 3u}) {
            std::vector<uint8_t> original = random_bytes(length + misalign, 11);
            std::vector<uint8_t> data = original;
            scramble_code(data.data() + misalign, length);
            for (size_t j = 0; j < length; ++j) {
                ASSERT_EQ(data[misalign + j], original[misalign + j] ^ key_byte(kCodeKeyTable, j))
                    << "length " << length << " byte " << j;
            }
            for (size_t j = 0; j < misalign; ++j) {
                ASSERT_EQ(data[j], original[j]);
            }
            scramble_code(data.data() + misalign, length);
            ASSERT_EQ(data, original) << "twice restores, length " << length;
        }
    }
}

TEST(Scramble, TailOf1025BytesRestartsTheKeyStream) {
    std::vector<uint8_t> data(1025, 0);
    scramble_code(data.data(), data.size());
    // XOR with zero data leaves the key byte itself, so the buffer shows the stream directly.
    EXPECT_EQ(data[1024], key_byte(kCodeKeyTable, 0));
    EXPECT_EQ(data[1023], key_byte(kCodeKeyTable, 1023));
}

TEST(PicturePassword, DerivesRotatedMaskedTable) {
    PictureKey key;
    std::vector<uint8_t> data = random_bytes(100, 3);
    std::vector<uint8_t> before = data;
    unscramble_picture(key, data.data(), data.size());
    EXPECT_EQ(data, before) << "no password: key is zero";

    set_picture_password(key, "secret");
    uint32_t h = name_hash("secret");
    for (uint32_t k = 0; k < 256; ++k) {
        // The low byte of the hash sets the starting word. If it were 250, entry 6 would come from
        // word (250 + 6) % 256 = 0, and the whole hash is then XORed in.
        ASSERT_EQ(key.table[k], kCodeKeyTable[((h & 0xFF) + k) % 256] ^ h);
    }
    PictureKey other;
    set_picture_password(other, "secret2");
    EXPECT_NE(key.table, other.table);

    KeyTable kept = key.table;
    set_picture_password(key, "");
    EXPECT_EQ(key.table, kept) << "an empty password keeps the last key";
}

} // namespace
} // namespace tovrel
