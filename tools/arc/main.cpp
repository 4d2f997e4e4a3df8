// tovrel-arc: packs a folder into a ".arc" archive, lists and extracts one, and
// prints the resource keys of names.
#include "base/command_line.h"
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
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace tovrel;

namespace {

constexpr OptionSpec kOptions[] = {
    {"v1", 0, nullptr, "pack: write the first archive format (no name list)"},
    {"v2", 0, nullptr, "pack: write the second format, with its name list (the default)"},
};

constexpr ProgramHelp kHelp = {
    "tovrel-arc",
    "packs, lists and extracts archives",
    "usage: tovrel-arc pack [--v1|--v2] OUT.arc DIR\n"
    "       tovrel-arc list ARCHIVE.arc\n"
    "       tovrel-arc extract ARCHIVE.arc DIR\n"
    "       tovrel-arc hash NAME...\n",
    "  pack     pack the files of DIR (and its folders) into OUT.arc\n"
    "  list     print key, offset, size and name of every entry\n"
    "  extract  write the entries into DIR (by name, else by key)\n"
    "  hash     print the resource key of each name\n",
    kOptions,
    "tovrel-arc pack game/scenario.arc game/scenario",
    "The exit status is 0 on success, 1 when a file cannot be read or written or\n"
    "an archive is damaged, 2 for wrong arguments.\n",
};

// Returns the exit status 1, so a caller can print the message and leave in one statement.
int fail(const std::string& message) {
    std::fprintf(stderr, "tovrel-arc: %s\n", message.c_str());
    return 1;
}

// Collects the files of the folder tree first and writes only afterwards, so a key clash leaves
// out untouched.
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
        // On a first run out does not exist yet. This overload then returns false instead of
        // throwing, and the file is packed.
        if (fs::equivalent(path, out, same)) {
            return; // an earlier run's output inside the packed folder
        }
        // The key comes from file.name, while the folder goes only into the stored name. Two files
        // with the same name in different folders therefore clash.
        uint32_t key = resource_key(file.name);
        // emplace keeps the first path for a key, so the message can name both files. The callback
        // only records the first clash, and pack acts on it once the scan is over.
        auto [it, fresh] = by_key.emplace(key, path);
        if (!fresh && clash.empty()) {
            char hex[9];
            std::snprintf(hex, sizeof hex, "%08x", key);
            clash = it->second.string() + " and " + path.string() + " have the same key " + hex;
        }
        std::string relative;
        // Stored names are relative to dir, in Shift-JIS, with backslashes between the parts:
        // packing game, the file game/bg/a.png becomes bg\a.png. safe_target splits them the same
        // way on extraction.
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

// Fills file and table for the caller, who needs the open handle afterwards to read names and
// data. On failure the message is already printed and status holds the exit status; on success
// status is left alone.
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
    // The list is empty for an archive without names. Otherwise names[i] belongs to
    // table.entries[i].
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
    // Running up to and including name.size() lets the last part go through the same code as one
    // that ends at a backslash.
    for (size_t i = 0; i <= name.size();) {
        if (i < name.size() && name[i] != '\\') {
            // Steps by whole characters, because the second byte of a Shift-JIS character can be
            // 0x5C, the same as a backslash. The character 表, 0x95 0x5C, would otherwise be cut in
            // two.
            i += sjis::char_length(name, i);
            continue;
        }
        std::string_view part = name.substr(start, i - start);
        std::string host = to_utf8_or_raw(part);
        // An empty part comes from an empty name or from a leading, doubled or trailing backslash.
        // A slash is refused because the host would read it as a separator, and appending a part
        // that starts with one would replace target altogether.
        if (part.empty() || part == "." || part == ".." || host.find('/') != std::string::npos) {
            return {};
        }
        target /= host;
        start = ++i;
    }
    return target;
}

// extract skips an entry on Clash without changing the exit status, while Failed makes the status
// 1. Both let the remaining entries go on.
enum class Extracted { Written, Clash, Failed };

// Through a temporary file renamed into place, so a stopped run leaves no
// half file under the entry's name.
Extracted extract_entry(std::FILE* archive, const ArchiveEntry& entry, const fs::path& target) {
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec || fs::is_directory(target, ec)) {
        return Extracted::Clash; // a file where a folder is wanted, or the other way
    }
    // The temporary file lies beside the target, so the rename stays within one folder.
    fs::path temp = target;
    temp += ".part";
    FileHandle out = create_temp_file(temp, "wb");
    bool ok = out && std::fseek(archive, entry.offset, SEEK_SET) == 0;
    char buffer[1 << 16];
    // Copies in pieces of at most 65536 bytes: an entry of 150000 takes 65536, 65536 and 18928. A
    // short read, as when the archive ends too early, stops the loop with ok false. An entry of
    // size 0 skips the loop and becomes an empty file.
    for (uint32_t left = entry.size; ok && left > 0;) {
        size_t want = std::min<size_t>(left, sizeof buffer);
        ok = std::fread(buffer, 1, want, archive) == want &&
             std::fwrite(buffer, 1, want, out.get()) == want;
        left -= static_cast<uint32_t>(want);
    }
    if (out) {
        // The close stands before ok so that it also runs after a failed copy. Its own result
        // counts, because buffered data may fail to reach the disk only now.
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
        // A zero byte would end the path early when it is passed to the system as a C string, so
        // such a name is treated like one that safe_target refuses.
        bool named = !names.empty() && names[i].find('\0') == std::string::npos;
        fs::path target = named ? safe_target(dir, names[i]) : fs::path();
        // Without a name list, entries go by key silently; the message is only for a name that
        // exists but cannot be used.
        if (!names.empty() && target.empty()) {
            std::fprintf(stderr, "tovrel-arc: entry %s has an unsafe name; written as its key\n",
                         hex);
        }
        if (target.empty()) {
            target = dir / hex;
        }
        // Remembers targets of this run only. Without it a repeated name would replace the entry
        // written before, whereas files from earlier runs are meant to be replaced by the rename.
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

int hash(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        // The argument is converted to CP932 before hashing, since the key depends on the bytes of
        // the name.
        std::printf("%08x\n", resource_key(to_cp932_or_raw(name)));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    ParsedCommandLine parsed = parse_command_line(kHelp, argc, argv);
    if (parsed.outcome != ParseOutcome::Run) {
        return finish_without_running(kHelp, parsed);
    }
    const CommandLine& line = parsed.line;
    const std::vector<std::string>& words = line.operands;
    const std::string command = words.empty() ? "" : words[0];
    if ((line.has("v1") || line.has("v2")) && command != "pack") {
        return usage_error(kHelp, "--v1 and --v2 are for pack");
    }
    if (command == "pack" && words.size() == 3) {
        int version = 2;
        // The last of the two options in the list decides, so --v1 --v2 writes format 2. With
        // neither, the default of 2 stays.
        for (const CommandLine::Option& o : line.options) {
            version = o.name == "v1" ? 1 : o.name == "v2" ? 2 : version;
        }
        return pack(version, words[1], words[2]);
    }
    if (command == "list" && words.size() == 2) {
        return list(words[1]);
    }
    if (command == "extract" && words.size() == 3) {
        return extract(words[1], words[2]);
    }
    if (command == "hash" && words.size() >= 2) {
        return hash({words.begin() + 1, words.end()});
    }
    if (command.empty()) {
        return usage_error(kHelp, "a command is needed (pack, list, extract or hash)");
    }
    if (command != "pack" && command != "list" && command != "extract" && command != "hash") {
        return usage_error(kHelp, "unknown command " + command);
    }
    // Reached by a known command with the wrong number of operands, such as list without an
    // archive, because the branches above test both the word and the count.
    return usage_error(kHelp, "wrong operands for " + command);
}
