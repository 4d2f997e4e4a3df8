/*
 * Builds the header and table in memory, then writes them, the name list and the files' bytes in
 * turn. Sources are sorted by key first, since lookups bisect the table, and names, sizes and
 * records all follow that one order. Sizes are measured before anything is written, so each offset
 * is known in advance and the copying must deliver exactly those bytes. The output goes to a
 * temporary file that is renamed over the target once it is synced.
 */
#include "storage/archive_writer.h"

#include "base/le.h"
#include "storage/archive.h"
#include "storage/archive_name_list.h"
#include "storage/host_files.h"

#include <algorithm>
#include <cstring>
#include <system_error>

namespace tovrel {
namespace fs = std::filesystem;
namespace {

bool put(std::FILE* out, const void* data, size_t size) {
    return std::fwrite(data, 1, size, out) == size;
}

bool copy_into(std::FILE* out, const fs::path& from, uint64_t size) {
    FileHandle in = open_host_file(from, "rb");
    if (!in) {
        return false;
    }
    char buffer[1 << 16];
    while (size > 0) {
        // A file that shrank since it was measured gives a short read and fails the whole write;
        // one that grew is cut at the measured size. Either way the offsets in the table hold.
        size_t want = static_cast<size_t>(std::min<uint64_t>(size, sizeof buffer));
        if (std::fread(buffer, 1, want, in.get()) != want || !put(out, buffer, want)) {
            return false;
        }
        size -= want;
    }
    return true;
}

} // namespace

std::string write_archive(const fs::path& out, int version, std::vector<ArchiveSource> sources) {
    if (sources.empty() && version == 2) {
        return "nothing to pack: a version 2 archive needs at least one file";
    }
    std::sort(sources.begin(), sources.end(),
              [](const ArchiveSource& a, const ArchiveSource& b) { return a.key < b.key; });
    std::vector<std::string> names;
    std::vector<uint64_t> sizes;
    for (const ArchiveSource& s : sources) {
        std::error_code ec;
        uint64_t size = fs::file_size(s.file, ec);
        if (ec) {
            return "cannot read " + s.file.string();
        }
        sizes.push_back(size);
        names.push_back(s.name);
    }
    std::string name_list = sources.empty() ? std::string() : encode_name_list(names);
    uint64_t records = version == 1 ? sources.size() + 1 : sources.size();
    // Version 1 has a closing record that only ends the data. Two files of 10 and 20 bytes give 3
    // records and a table ending at 28 + 3 * 8 = 52; with a 15-byte name list the offsets are 67
    // and 77, and the closing one 97.
    uint64_t table_end = kArchiveHeaderSize + records * (version == 1 ? 8 : 12);
    uint64_t data_start = table_end + name_list.size();

    std::vector<uint8_t> head(table_end, 0);
    std::memcpy(head.data(), version == 1 ? kArchiveSignatureV1 : kArchiveSignatureV2, 16);
    store_u32le(head.data() + 16, static_cast<uint32_t>(sources.size()));
    store_u32le(head.data() + 20, name_list.empty() ? 0 : static_cast<uint32_t>(table_end));
    store_u32le(head.data() + 24, static_cast<uint32_t>(name_list.size()));
    uint64_t offset = data_start;
    for (size_t i = 0; i < sources.size(); ++i) {
        if (offset + sizes[i] > UINT32_MAX) {
            return "the archive would exceed 4 GiB";
        }
        uint8_t* p = head.data() + kArchiveHeaderSize + i * (version == 1 ? 8 : 12);
        store_u32le(p, sources[i].key);
        store_u32le(p + 4, static_cast<uint32_t>(offset));
        if (version == 2) {
            store_u32le(p + 8, static_cast<uint32_t>(sizes[i]));
        }
        offset += sizes[i];
    }
    if (version == 1) {
        // The closing record's key stays 0 from the fill of head.
        store_u32le(head.data() + kArchiveHeaderSize + 8 * sources.size() + 4,
                    static_cast<uint32_t>(offset));
    }

    fs::path temp = out;
    temp += ".tmp";
    FileHandle file(std::fopen(temp.c_str(), "wb"));
    if (!file) {
        return "cannot write " + temp.string();
    }
    bool ok = put(file.get(), head.data(), head.size()) &&
              put(file.get(), name_list.data(), name_list.size());
    for (size_t i = 0; ok && i < sources.size(); ++i) {
        ok = copy_into(file.get(), sources[i].file, sizes[i]);
    }
    // close_synced stands first in the condition so that the file is closed even after a failed
    // write.
    ok = close_synced(file) && ok;
    std::error_code ec;
    if (ok) {
        fs::rename(temp, out, ec);
    }
    if (!ok || ec) {
        fs::remove(temp, ec);
        return "cannot write " + out.string();
    }
    return {};
}

} // namespace tovrel
