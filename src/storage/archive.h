// The ".arc" archive: a 28-byte header, a table of entries sorted by key, then
// the resources' data stored unchanged. Version 1 lists N + 1 offsets (the last
// one ends the data), version 2 lists offset and size per entry.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

namespace tovrel {

inline constexpr char kArchiveSignatureV1[16] = "TovrelArcV1.000";
inline constexpr char kArchiveSignatureV2[16] = "TovrelArcV2.000";
inline constexpr uint32_t kArchiveHeaderSize = 28;

struct ArchiveEntry {
    uint32_t key;
    uint32_t offset; // from the start of the archive file
    uint32_t size;
};

struct ArchiveTable {
    int version = 0;
    uint32_t reserved[2] = {0, 0};
    std::vector<ArchiveEntry> entries; // ascending by key
    uint64_t data_end = 0;             // where the file must end
};

enum class ArchiveError {
    None,
    Unreadable,
    ShortHeader,
    BadSignature,
    ShortTable,
    OffsetsDescending, // version 1: an entry would have a negative size
    DataShorter,       // the file ends before the data the table describes
    DataLonger,        // bytes follow the end of the data
};

const char* archive_error_text(ArchiveError error);

// Reads and checks the header and the table of an archive open for binary reading.
ArchiveError read_archive_table(std::FILE* file, ArchiveTable& table);

// Binary search over the table; null when the key is absent.
const ArchiveEntry* find_archive_entry(const ArchiveTable& table, uint32_t key);

} // namespace tovrel
