#include "storage/part_journal.h"

#include "storage/safe_file.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace tovrel {
namespace fs = std::filesystem;

namespace {

// Far more than the few files a game keeps open; a longer file is not ours.
constexpr uint64_t kJournalLimit = 1 << 20;
constexpr std::string_view kSuffix = ".part";

bool lies_within(const fs::path& path, const fs::path& folder) {
    auto [end, at] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return end == folder.end();
}

// Each path ends in a NUL, which no path holds, so no name can make two of one.
bool write_journal(const PartJournal& journal) {
    std::string text;
    for (const fs::path& p : journal.open) {
        text += p.native();
        text += '\0';
    }
    std::error_code ec;
    fs::create_directories(journal.file.parent_path(), ec);
    auto bytes = reinterpret_cast<const uint8_t*>(text.data());
    return !ec && write_file_safely(journal.file, {bytes, text.size()});
}

std::vector<fs::path> read_journal(const fs::path& file) {
    std::vector<fs::path> listed;
    std::optional<std::vector<uint8_t>> bytes = read_whole_file(file, kJournalLimit);
    if (!bytes) {
        return listed;
    }
    std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    while (!text.empty()) {
        size_t end = text.find('\0');
        if (end == std::string_view::npos) {
            break; // cut short by a crash on a file system without ordered renames
        }
        if (end != 0) {
            listed.emplace_back(std::string(text.substr(0, end)));
        }
        text.remove_prefix(end + 1);
    }
    return listed;
}

} // namespace

bool journal_may_list(const PartJournal& journal, const fs::path& part) {
    std::string name = part.filename().string();
    if (!part.is_absolute() || name.size() <= kSuffix.size() || !name.ends_with(kSuffix)) {
        return false;
    }
    std::error_code ec;
    fs::path parent = fs::canonical(part.parent_path(), ec);
    if (ec) {
        return false;
    }
    return std::any_of(journal.folders.begin(), journal.folders.end(), [&](const fs::path& f) {
        std::error_code folder_ec;
        fs::path folder = fs::canonical(f, folder_ec);
        return !folder_ec && lies_within(parent, folder);
    });
}

bool journal_add(PartJournal& journal, const fs::path& part) {
    std::error_code ec;
    fs::path absolute = fs::absolute(part, ec);
    if (journal.file.empty() || ec || !journal_may_list(journal, absolute)) {
        return false;
    }
    journal.open.push_back(absolute);
    if (!write_journal(journal)) {
        journal.open.pop_back();
        return false;
    }
    return true;
}

void journal_remove(PartJournal& journal, const fs::path& part) {
    std::error_code ec;
    fs::path absolute = fs::absolute(part, ec);
    auto listed = std::find(journal.open.begin(), journal.open.end(), absolute);
    if (ec || listed == journal.open.end()) {
        return;
    }
    journal.open.erase(listed);
    // A stale line only names a file that no longer exists, so neither the
    // unlink nor the rewrite needs to be synced before the rename it follows.
    if (journal.open.empty()) {
        unlink(journal.file.c_str());
    } else {
        write_journal(journal);
    }
}

JournalSweep sweep_part_journal(PartJournal& journal) {
    JournalSweep sweep;
    journal.open.clear();
    if (journal.file.empty()) {
        return sweep;
    }
    for (const fs::path& part : read_journal(journal.file)) {
        struct stat st {};
        if (lstat(part.c_str(), &st) != 0) {
            continue; // renamed into place or removed before the run ended
        }
        // Our writers never leave a link or a folder under the name.
        if (!S_ISREG(st.st_mode) || !journal_may_list(journal, part)) {
            sweep.refused.push_back(part);
        } else if (unlink(part.c_str()) == 0) {
            sweep.removed.push_back(part);
        }
    }
    unlink(journal.file.c_str());
    return sweep;
}

} // namespace tovrel
