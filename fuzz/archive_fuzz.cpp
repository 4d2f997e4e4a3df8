// Any bytes as an archive: the table reader and the name-list reader must
// refuse or accept them without reading outside what they were given.
#include "storage/archive.h"
#include "storage/archive_name_list.h"

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    std::FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!file) {
        return 0;
    }
    tovrel::ArchiveTable table;
    if (tovrel::read_archive_table(file, table) == tovrel::ArchiveError::None) {
        auto names = tovrel::read_name_list(file, table);
        for (const tovrel::ArchiveEntry& e : table.entries) {
            if (tovrel::find_archive_entry(table, e.key) == nullptr) {
                // Unsorted tables lose entries to the binary search; that is allowed.
                continue;
            }
            if (uint64_t{e.offset} + e.size > size) {
                __builtin_trap();
            }
        }
        if (!names.empty() && names.size() != table.entries.size()) {
            __builtin_trap();
        }
    }
    std::fclose(file);
    return 0;
}
