/*
 * Pins name_hash to the standard CRC-32, through known values and zlib's crc32, and resource_key
 * to the same hash over a name with its ASCII letters in lower case.
 */
#include "storage/name_hash.h"

#include <gtest/gtest.h>
#include <random>
#include <zlib.h>

namespace tovrel {
namespace {

uint32_t zlib_crc(std::string_view s) {
    return static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}

TEST(NameHash, KnownValues) {
    EXPECT_EQ(name_hash(""), 0u);
    EXPECT_EQ(name_hash("123456789"), 0xCBF43926u);
    EXPECT_EQ(name_hash("a"), 0xE8B7BE43u);
    EXPECT_NE(name_hash("start.tvo"), name_hash("START.TVO"));
}

TEST(NameHash, AgreesWithZlibOnRandomBytes) {
    // The fixed seed repeats the same strings on each run, with lengths from 0 to 199.
    std::mt19937 rng(7);
    for (int n = 0; n < 300; ++n) {
        std::string s(rng() % 200, '\0');
        for (char& c : s) {
            c = static_cast<char>(rng());
        }
        ASSERT_EQ(name_hash(s), zlib_crc(s)) << "length " << s.size();
    }
}

TEST(NameHash, ResourceKeyFoldsSingleByteLetters) {
    EXPECT_EQ(resource_key("Title.PNG"), name_hash("title.png"));
    // "Ａ" (0x82 0x60) keeps its bytes; only the ASCII letters change.
    EXPECT_EQ(resource_key("\x82\x60X.BMP"), name_hash("\x82\x60x.bmp"));
    // 0x41 is "A" in ASCII but here the second byte of a double-byte character, so folding it to
    // 0x61 would change the key.
    EXPECT_EQ(resource_key("\x82\x41.png"), name_hash("\x82\x41.png"));
}

} // namespace
} // namespace tovrel
