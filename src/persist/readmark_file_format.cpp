/*
 * Converts read-mark records to file bytes and back. There is no record count: the decoder walks
 * from head to head by each bitmap size until the bytes run out, and keeps what it has read if the
 * last record is cut short.
 */
#include "persist/readmark_file_format.h"

#include "base/le.h"

#include <cstring>

namespace tovrel {

namespace {
constexpr size_t kNameBytes = 128;
}

std::vector<uint8_t> encode_readmark_file(std::span<const ReadMarkRecord* const> records) {
    std::vector<uint8_t> out;
    for (const ReadMarkRecord* r : records) {
        size_t at = out.size();
        // The new bytes are zero, which terminates the name and fills the last 12 bytes of the
        // head.
        out.resize(at + kReadMarkHeadBytes);
        std::memcpy(out.data() + at, r->name.data(), std::min(r->name.size(), kNameBytes - 1));
        store_u32le(out.data() + at + kNameBytes, static_cast<uint32_t>(r->bitmap.size()));
        store_u32le(out.data() + at + kNameBytes + 4, r->count);
        out.insert(out.end(), r->bitmap.begin(), r->bitmap.end());
    }
    return out;
}

LoadedReadMarks decode_readmark_file(std::span<const uint8_t> bytes) {
    LoadedReadMarks out;
    size_t at = 0;
    while (at < bytes.size()) {
        if (bytes.size() - at < kReadMarkHeadBytes) {
            out.complete = false;
            break;
        }
        const uint8_t* h = bytes.data() + at;
        uint32_t size = load_u32le(h + kNameBytes);
        // Compared with the bytes left after the head, so a huge size cannot overflow a sum.
        if (size > bytes.size() - at - kReadMarkHeadBytes) {
            out.complete = false;
            break;
        }
        auto r = std::make_unique<ReadMarkRecord>();
        const void* nul = std::memchr(h, 0, kNameBytes);
        // A name without a terminator is cut to 127 bytes, the longest the encoder writes.
        size_t n = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - h) : kNameBytes - 1;
        r->name.assign(reinterpret_cast<const char*>(h), n);
        r->count = load_u32le(h + kNameBytes + 4);
        r->bitmap.assign(h + kReadMarkHeadBytes, h + kReadMarkHeadBytes + size);
        out.records.push_back(std::move(r));
        at += kReadMarkHeadBytes + size;
    }
    return out;
}

} // namespace tovrel
