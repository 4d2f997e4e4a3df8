/*
 * Packs entry names into one block and reads them back from an open archive. The names carry no
 * keys, so they belong to entries purely by position: the encoder expects them in table order, and
 * the reader returns either one name per table entry or nothing.
 */
#include "storage/archive_name_list.h"

#include "base/le.h"

#include <cstring>

namespace tovrel {

std::string encode_name_list(const std::vector<std::string>& names) {
    std::string out(kNameListMagic, 4);
    uint8_t word[4];
    store_u32le(word, static_cast<uint32_t>(names.size()));
    out.append(reinterpret_cast<const char*>(word), 4);
    for (const std::string& name : names) {
        store_u16le(word, static_cast<uint16_t>(name.size()));
        out.append(reinterpret_cast<const char*>(word), 2);
        out += name;
    }
    return out;
}

std::vector<std::string> read_name_list(std::FILE* archive, const ArchiveTable& table) {
    uint32_t offset = table.reserved[0];
    uint32_t length = table.reserved[1];
    // A zero offset marks an archive without a list, and 8 bytes are the magic and the count.
    // Widening keeps the sum from wrapping: offset 0xFFFFFFF0 plus length 0x20 gives 0x100000010,
    // not 0x10.
    if (offset == 0 || length < 8 || uint64_t{offset} + length > table.data_end) {
        return {};
    }
    std::vector<uint8_t> raw(length);
    if (std::fseek(archive, offset, SEEK_SET) != 0 ||
        std::fread(raw.data(), 1, raw.size(), archive) != raw.size() ||
        std::memcmp(raw.data(), kNameListMagic, 4) != 0 ||
        load_u32le(raw.data() + 4) != table.entries.size()) {
        return {};
    }
    std::vector<std::string> names;
    size_t pos = 8;
    for (size_t i = 0; i < table.entries.size(); ++i) {
        if (pos + 2 > raw.size()) {
            return {};
        }
        size_t len = load_u16le(raw.data() + pos);
        pos += 2;
        if (pos + len > raw.size()) {
            return {};
        }
        names.emplace_back(reinterpret_cast<const char*>(raw.data() + pos), len);
        pos += len;
    }
    return names;
}

} // namespace tovrel
