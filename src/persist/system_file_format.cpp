/*
 * Packs the eternals and the seen table into one byte image and reads it back. The image is the
 * 16-byte signature, the value count at 16, the block size at 20, the seen table from 24, then the
 * value records and last the block their offsets point into. Both functions use the same fixed
 * offsets, so a change to one must be made in the other.
 */
#include "persist/system_file_format.h"

#include "base/le.h"
#include "persist/value_codec.h"

#include <cstring>

namespace tovrel {

std::vector<uint8_t> encode_system_file(const SeenTable& seen, const std::vector<Value>& eternals) {
    const std::vector<Value>* lists[] = {&eternals};
    EncodedValues values = encode_values(lists);
    std::vector<uint8_t> out(kSystemHeadBytes);
    std::memcpy(out.data(), kSystemSignature.data(), kSystemSignature.size());
    store_u32le(out.data() + 16, static_cast<uint32_t>(eternals.size()));
    store_u32le(out.data() + 20, static_cast<uint32_t>(values.block.size()));
    for (size_t i = 0; i < kSeenSlots; ++i) {
        store_u32le(out.data() + 24 + 4 * i, seen[i]);
    }
    out.insert(out.end(), values.records.begin(), values.records.end());
    out.insert(out.end(), values.block.begin(), values.block.end());
    return out;
}

std::optional<LoadedSystemFile> decode_system_file(std::span<const uint8_t> bytes) {
    if (bytes.size() < kSystemHeadBytes ||
        std::memcmp(bytes.data(), kSystemSignature.data(), kSystemSignature.size()) != 0) {
        return std::nullopt;
    }
    uint64_t n = load_u32le(bytes.data() + 16);
    uint64_t block = load_u32le(bytes.data() + 20);
    // Both counts come from 32-bit fields, so the 64-bit sum cannot wrap, and the size check above
    // keeps the subtraction from going below zero. Extra bytes after the block are accepted.
    if (n * kValueRecordBytes + block > bytes.size() - kSystemHeadBytes) {
        return std::nullopt;
    }
    LoadedSystemFile out;
    for (size_t i = 0; i < kSeenSlots; ++i) {
        out.seen[i] = load_u32le(bytes.data() + 24 + 4 * i);
    }
    std::span<const uint8_t> records = bytes.subspan(kSystemHeadBytes, n * kValueRecordBytes);
    ValueDecoder decoder(bytes.subspan(kSystemHeadBytes + n * kValueRecordBytes, block));
    if (!decoder.decode(records, n, StorageClass::Eternal, out.eternals)) {
        return std::nullopt;
    }
    return out;
}

} // namespace tovrel
