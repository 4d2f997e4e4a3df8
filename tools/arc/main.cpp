// tovrel-arc: packs a folder into a ".arc" archive, lists and extracts one, and
// prints the resource keys of names.
#include "base/cp932.h"
#include "base/sjis.h"
#include "storage/archive.h"
#include "storage/archive_name_list.h"
#include "storage/archive_writer.h"
#include "storage/host_files.h"
#include "storage/name_hash.h"
#include "storage/resource_scan.h"
#include "storage/write_paths.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace tovrel;

namespace {

constexpr const char* kUsage = "usage: tovrel-arc pack [--v1|--v2] OUT.arc DIR\n"
                               "       tovrel-arc list ARCHIVE.arc\n"
                               "       tovrel-arc extract ARCHIVE.arc DIR\n"
                               "       tovrel-arc hash NAME...\n";

int usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "tovrel-arc: %s\n", message.c_str());
    return 1;
}

int pack(int version, const fs::path& out, const fs::path& dir) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        return fail(dir.string() + ": not a folder");
    }
    std::vector<ArchiveSource> sources;
    std::map<uint32_t, fs::path> by_key;
    std::string clash;
    scan_resource_folder(dir, [&](const fs::path& folder, const FolderItem& file) {
        fs::path path = folder / file.host_name;
        std::error_code same;
        if (fs::equivalent(path, out, same)) {
            return; // an earlier run's output inside the packed folder
        }
        uint32_t key = resource_key(file.name);
        auto [it, fresh] = by_key.emplace(key, path);
        if (!fresh && clash.empty()) {
            char hex[9];
            std::snprintf(hex, sizeof hex, "%08x", key);
            clash = it->second.string() + " and " + path.string() + " have the same key " + hex;
        }
        std::string relative;
        for (const fs::path& part : path.lexically_relative(dir)) {
            relative += (relative.empty() ? "" : "\\") + sjis_name_of(part);
        }
        sources.push_back({key, relative, path});
    });
    if (!clash.empty()) {
        return fail(clash);
    }
    std::string error = write_archive(out, version, std::move(sources));
    return error.empty() ? 0 : fail(error);
}

bool open_archive(const fs::path& path, FileHandle& file, ArchiveTable& table, int& status) {
    file = open_host_file(path, "rb");
    if (!file) {
        status = fail(path.string() + ": cannot open");
        return false;
    }
    ArchiveError error = read_archive_table(file.get(), table);
    if (error != ArchiveError::None) {
        status = fail(path.string() + ": damaged archive: " + archive_error_text(error));
        return false;
    }
    return true;
}

int list(const fs::path& path) {
    FileHandle file;
    ArchiveTable table;
    int status = 0;
    if (!open_archive(path, file, table, status)) {
        return status;
    }
    std::vector<std::string> names = read_name_list(file.get(), table);
    for (size_t i = 0; i < table.entries.size(); ++i) {
        const ArchiveEntry& e = table.entries[i];
        std::string name = names.empty() ? "" : " " + to_utf8_or_raw(names[i]);
        std::printf("%08x %10u %10u%s\n", e.key, e.offset, e.size, name.c_str());
    }
    return 0;
}

// The host path of a stored name below dir, or empty when the name could leave dir.
fs::path safe_target(const fs::path& dir, std::string_view name) {
    fs::path target = dir;
    size_t start = 0;
    for (size_t i = 0; i <= name.size();) {
        if (i < name.size() && name[i] != '\\') {
            i += sjis::char_length(name, i);
            continue;
        }
        std::string_view part = name.substr(start, i - start);
        std::string host = to_utf8_or_raw(part);
        if (part.empty() || part == "." || part == ".." || host.find('/') != std::string::npos) {
            return {};
        }
        target /= host;
        start = ++i;
    }
    return target;
}

enum class Extracted { Written, Clash, Failed };

// Through a temporary file renamed into place, so a stopped run leaves no
// half file under the entry's name.
Extracted extract_entry(std::FILE* archive, const ArchiveEntry& entry, const fs::path& target) {
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec || fs::is_directory(target, ec)) {
        return Extracted::Clash; // a file where a folder is wanted, or the other way
    }
    fs::path temp = target;
    temp += ".part";
    FileHandle out = create_temp_file(temp, "wb");
    bool ok = out && std::fseek(archive, entry.offset, SEEK_SET) == 0;
    char buffer[1 << 16];
    for (uint32_t left = entry.size; ok && left > 0;) {
        size_t want = std::min<size_t>(left, sizeof buffer);
        ok = std::fread(buffer, 1, want, archive) == want &&
             std::fwrite(buffer, 1, want, out.get()) == want;
        left -= static_cast<uint32_t>(want);
    }
    if (out) {
        ok = close_synced(out) && ok;
    }
    if (ok) {
        fs::rename(temp, target, ec);
        ok = !ec;
    }
    if (!ok) {
        fs::remove(temp, ec);
    }
    return ok ? Extracted::Written : Extracted::Failed;
}

int extract(const fs::path& path, const fs::path& dir) {
    FileHandle file;
    ArchiveTable table;
    int status = 0;
    if (!open_archive(path, file, table, status)) {
        return status;
    }
    std::vector<std::string> names = read_name_list(file.get(), table);
    std::set<fs::path> written;
    for (size_t i = 0; i < table.entries.size(); ++i) {
        const ArchiveEntry& e = table.entries[i];
        char hex[9];
        std::snprintf(hex, sizeof hex, "%08x", e.key);
        bool named = !names.empty() && names[i].find('\0') == std::string::npos;
        fs::path target = named ? safe_target(dir, names[i]) : fs::path();
        if (!names.empty() && target.empty()) {
            std::fprintf(stderr, "tovrel-arc: entry %s has an unsafe name; written as its key\n",
                         hex);
        }
        if (target.empty()) {
            target = dir / hex;
        }
        if (!written.insert(target).second) {
            std::fprintf(stderr, "tovrel-arc: entry %s repeats the name %s; the first is kept\n",
                         hex, target.c_str());
            continue;
        }
        switch (extract_entry(file.get(), e, target)) {
        case Extracted::Written:
            break;
        case Extracted::Clash:
            std::fprintf(stderr, "tovrel-arc: entry %s: %s is both a file and a folder; skipped\n",
                         hex, target.c_str());
            break;
        case Extracted::Failed:
            std::fprintf(stderr, "tovrel-arc: cannot write %s\n", target.c_str());
            status = 1;
            break;
        }
    }
    return status;
}

int hash(int argc, char** argv) {
    for (int i = 0; i < argc; ++i) {
        std::printf("%08x\n", resource_key(to_cp932_or_raw(argv[i])));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return usage();
    }
    std::string command = argv[1];
    if (command == "--help" || command == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (command == "pack") {
        int version = 2;
        int i = 2;
        for (; i < argc && argv[i][0] == '-'; ++i) {
            if (std::strcmp(argv[i], "--v1") == 0) {
                version = 1;
            } else if (std::strcmp(argv[i], "--v2") == 0) {
                version = 2;
            } else {
                return usage();
            }
        }
        return argc - i == 2 ? pack(version, argv[i], argv[i + 1]) : usage();
    }
    if (command == "list" && argc == 3) {
        return list(argv[2]);
    }
    if (command == "extract" && argc == 4) {
        return extract(argv[2], argv[3]);
    }
    if (command == "hash" && argc >= 3) {
        return hash(argc - 2, argv + 2);
    }
    return usage();
}
