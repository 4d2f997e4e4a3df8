/*
 * Loads an archive's header and entry table, checks them against the length of the file, and looks
 * entries up by key. The checks run from header to table to data, and the first failure decides
 * the error. Version 1 records hold a key and an offset, so sizes come from neighbouring offsets;
 * version 2 records carry their size. After an error the table may be partly filled, so it is
 * complete only with ArchiveError::None.
 */
#include "storage/archive.h"

#include "base/le.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

namespace tovrel {
namespace {

// The seeking fallback leaves the file at its end. That does not disturb later reads, since
// read_at seeks first.
bool file_length(std::FILE* file, uint64_t& length) {
    struct stat st {};
    if (fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode)) {
        length = static_cast<uint64_t>(st.st_size);
        return true;
    }
    // Streams without a descriptor (memory streams) are measured by seeking.
    if (std::fseek(file, 0, SEEK_END) != 0) {
        return false;
    }
    long end = std::ftell(file);
    if (end < 0) {
        return false;
    }
    length = static_cast<uint64_t>(end);
    return true;
}

// A short read counts as a failure, so on success the whole buffer is filled.
bool read_at(std::FILE* file, uint64_t offset, void* buffer, size_t size) {
    return std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0 &&
           std::fread(buffer, 1, size, file) == size;
}

} // namespace

const char* archive_error_text(ArchiveError error) {
    switch (error) {
    case ArchiveError::None:
        return "no error";
    case ArchiveError::Unreadable:
        return "the file cannot be read";
    case ArchiveError::ShortHeader:
        return "the header is incomplete";
    case ArchiveError::BadSignature:
        return "the signature is not an archive signature";
    case ArchiveError::ShortTable:
        return "the entry table is incomplete";
    case ArchiveError::OffsetsDescending:
        return "the entry offsets are not in ascending order";
    case ArchiveError::DataShorter:
        return "the file is shorter than its entry table says";
    case ArchiveError::DataLonger:
        return "the file is longer than its entry table says";
    }
    // Reached only by a value that is none of the enumerators above.
    return "unknown error";
}

ArchiveError read_archive_table(std::FILE* file, ArchiveTable& table) {
    table = ArchiveTable{};
    uint64_t length = 0;
    if (!file || !file_length(file, length)) {
        return ArchiveError::Unreadable;
    }
    uint8_t header[kArchiveHeaderSize];
    if (length < kArchiveHeaderSize || !read_at(file, 0, header, sizeof header)) {
        return ArchiveError::ShortHeader;
    }
    if (std::memcmp(header, kArchiveSignatureV1, 16) == 0) {
        table.version = 1;
    } else if (std::memcmp(header, kArchiveSignatureV2, 16) == 0) {
        table.version = 2;
    } else {
        return ArchiveError::BadSignature;
    }
    uint64_t count = load_u32le(header + 16);
    table.reserved[0] = load_u32le(header + 20);
    table.reserved[1] = load_u32le(header + 24);

    uint64_t record = table.version == 1 ? 8 : 12;
    // Version 1 has a closing record whose offset ends the last entry: 3 entries take 4 records,
    // 32 bytes, against 36 bytes in version 2. The count is 64 bits wide, so neither the extra
    // record nor the product can overflow.
    uint64_t records = table.version == 1 ? count + 1 : count;
    uint64_t table_bytes = records * record;
    // Checked against the file before anything is allocated for it.
    if (table_bytes > length - kArchiveHeaderSize) {
        return ArchiveError::ShortTable;
    }
    std::vector<uint8_t> raw(table_bytes);
    if (!read_at(file, kArchiveHeaderSize, raw.data(), raw.size())) {
        return ArchiveError::ShortTable;
    }

    table.entries.resize(count);
    if (table.version == 1) {
        for (uint64_t i = 0; i < count; ++i) {
            const uint8_t* p = raw.data() + 8 * i;
            uint32_t offset = load_u32le(p + 4);
            // This is the offset field of the following record, or of the closing one for the last
            // entry. Offsets 100 and 250 give a size of 150; equal offsets give an empty entry.
            uint32_t next = load_u32le(p + 12);
            if (next < offset) {
                return ArchiveError::OffsetsDescending;
            }
            table.entries[i] = {load_u32le(p), offset, next - offset};
        }
        table.data_end = load_u32le(raw.data() + 8 * count + 4);
    } else {
        // The end is the largest offset + size: an archive without entries has
        // none and counts as damaged.
        table.data_end = 0;
        for (uint64_t i = 0; i < count; ++i) {
            const uint8_t* p = raw.data() + 12 * i;
            ArchiveEntry e{load_u32le(p), load_u32le(p + 4), load_u32le(p + 8)};
            table.entries[i] = e;
            // Added in 64 bits, since two 32-bit fields can sum to more than 32 bits hold.
            table.data_end = std::max<uint64_t>(table.data_end, uint64_t{e.offset} + e.size);
        }
    }
    if (table.data_end == 0 || length < table.data_end) {
        return ArchiveError::DataShorter;
    }
    // Together with the test above, this accepts only a file that ends exactly where its data
    // does.
    if (length > table.data_end) {
        return ArchiveError::DataLonger;
    }
    return ArchiveError::None;
}

// The binary search needs ascending keys, and the table keeps the file's order, so the archive
// must store them sorted. Among equal keys the first is found. The pointer leads into the table
// and is valid only while its entries stay unchanged.
const ArchiveEntry* find_archive_entry(const ArchiveTable& table, uint32_t key) {
    auto it = std::lower_bound(table.entries.begin(), table.entries.end(), key,
                               [](const ArchiveEntry& e, uint32_t k) { return e.key < k; });
    return it != table.entries.end() && it->key == key ? &*it : nullptr;
}

} // namespace tovrel
