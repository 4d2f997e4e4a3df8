/*
 * Translates names between the game's encoding and the host's, and uses that to list folders and
 * to find entries whose spelling on disk differs in case. A nested path is split into parts and
 * resolved one folder at a time, each result being the folder for the next part. The rest opens
 * files, reads their length and time, and writes copies that replace their target only when
 * complete.
 */
#include "storage/host_files.h"

#include "base/cp932.h"
#include "base/sjis.h"
#include "storage/write_paths.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovrel {
namespace fs = std::filesystem;

FileHandle open_host_file(const fs::path& path, const char* mode) {
    std::string host_mode;
    for (const char* m = mode; *m; ++m) {
        if (*m != 't') {
            host_mode += *m;
        }
    }
    FileHandle file(std::fopen(path.c_str(), host_mode.c_str()));
    // fopen can open a directory for reading, so the type is checked, and on the open handle
    // rather than on the path, which could change in between.
    struct stat st {};
    if (file && (fstat(fileno(file.get()), &st) != 0 || !S_ISREG(st.st_mode))) {
        file.reset();
    }
    return file;
}

uint64_t open_file_length(std::FILE* file) {
    struct stat st {};
    return fstat(fileno(file), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

uint64_t open_file_time(std::FILE* file) {
    struct stat st {};
    if (fstat(fileno(file), &st) != 0) {
        return 0;
    }
    // A second is 10,000,000 units and nanoseconds lose their last two digits: 2 s and 500 ns give
    // 20,000,005.
    return static_cast<uint64_t>(st.st_mtim.tv_sec) * 10'000'000u +
           static_cast<uint64_t>(st.st_mtim.tv_nsec) / 100u;
}

std::string sjis_name_of(const fs::path& host_name) {
    return to_cp932_or_raw(host_name.native());
}

fs::path host_name_of(std::string_view sjis_name) {
    return fs::path(to_utf8_or_raw(sjis_name));
}

std::vector<FolderItem> list_folder(const fs::path& folder) {
    std::vector<FolderItem> items;
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        return items;
    }
    int dir_fd = dirfd(dir);
    while (dirent* d = readdir(dir)) {
        std::string_view host = d->d_name;
        if (host == "." || host == "..") {
            continue;
        }
        FolderItem item;
        item.host_name = host;
        item.name = sjis_name_of(item.host_name);
        struct stat st {};
        // The entry itself is examined first, without following links. A link whose target is gone
        // therefore stays in the list with both flags false, while an entry that vanished since
        // readdir is skipped.
        if (fstatat(dir_fd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        if (S_ISLNK(st.st_mode)) {
            // A link counts as what it points to; the scan guards against loops.
            if (fstatat(dir_fd, d->d_name, &st, 0) == 0) {
                item.is_folder = S_ISDIR(st.st_mode);
                item.is_file = S_ISREG(st.st_mode);
            }
        } else {
            item.is_folder = S_ISDIR(st.st_mode);
            item.is_file = S_ISREG(st.st_mode);
        }
        items.push_back(std::move(item));
    }
    closedir(dir);
    std::sort(items.begin(), items.end(), [](const FolderItem& a, const FolderItem& b) {
        // Names that differ only in case compare equal here, so the host name decides; otherwise
        // their order would depend on how the folder lists them.
        int c = sjis::compare_nocase(a.name, b.name);
        return c != 0 ? c < 0 : a.host_name < b.host_name;
    });
    return items;
}

namespace {

bool is_ascii(std::string_view s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

// ASCII host names, the usual case, need no conversion.
bool host_name_matches(std::string_view host_name, std::string_view sjis_name) {
    return is_ascii(host_name) ? sjis::equals_nocase(host_name, sjis_name)
                               : sjis::equals_nocase(to_cp932_or_raw(host_name), sjis_name);
}

std::optional<fs::path> find_in_folder(const fs::path& folder, std::string_view name,
                                       bool want_folder) {
    auto matches = [want_folder](const fs::path& p) {
        std::error_code ec;
        return want_folder ? fs::is_directory(p, ec) : fs::is_regular_file(p, ec);
    };
    // One entry of this folder only: "/" never occurs inside a Shift-JIS
    // character, so a name holding one (or a root) would lead elsewhere.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos) {
        return std::nullopt;
    }
    // The exact spelling wins over the others and spares the walk through the folder.
    fs::path exact = folder / host_name_of(name);
    if (matches(exact)) {
        return exact;
    }
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        return std::nullopt;
    }
    // Of several spellings, the smallest host name wins, whatever order the folder lists.
    std::optional<std::string> best;
    while (dirent* d = readdir(dir)) {
        std::string_view host = d->d_name;
        // The cheap tests come first; converting the name and asking for the file type are left to
        // candidates that could still win. For "foo.txt", "FOO.TXT" beats "Foo.txt" because "O"
        // sorts before "o".
        if (host != "." && host != ".." && (!best || host < *best) &&
            host_name_matches(host, name) && matches(folder / host)) {
            best = host;
        }
    }
    closedir(dir);
    return best ? std::optional<fs::path>(folder / *best) : std::nullopt;
}

std::optional<fs::path> find_below(const fs::path& folder, std::string_view relative_name) {
    return find_below(folder, relative_name, find_in_folder);
}

std::optional<fs::path> find_below(const fs::path& folder, std::string_view relative_name,
                                   const FolderFinder& find) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    // The loop also visits the end position to collect the last part, so a trailing "\" leaves an
    // empty part, which is refused below. It steps by whole characters because the second byte of
    // a Shift-JIS character can equal "\", as in 0x95 0x5C.
    for (size_t i = 0; i <= relative_name.size();) {
        if (i == relative_name.size() || relative_name[i] == '\\') {
            parts.push_back(relative_name.substr(start, i - start));
            start = ++i;
            continue;
        }
        if (relative_name[i] == ':' || relative_name[i] == '/') {
            return std::nullopt;
        }
        i += sjis::char_length(relative_name, i);
    }
    fs::path current = folder;
    for (size_t k = 0; k < parts.size(); ++k) {
        std::string_view part = parts[k];
        if (part.empty() || part == "." || part == "..") {
            return std::nullopt;
        }
        // Each part but the last must be a folder: for "sub\file.png", "sub" is sought as a folder
        // and "file.png" as a file.
        auto next = find(current, part, k + 1 < parts.size());
        if (!next) {
            return std::nullopt;
        }
        current = *next;
    }
    return current;
}

// The handle must hold a file. It gives the file up first so that it is closed just once, here,
// and fclose runs even when the flush or the sync failed.
bool close_synced(FileHandle& file) {
    std::FILE* f = file.release();
    bool ok = std::fflush(f) == 0 && fsync(fileno(f)) == 0;
    return std::fclose(f) == 0 && ok;
}

bool copy_file_atomic(std::FILE* from, uint64_t write_time, const fs::path& to) {
    fs::path temp = to;
    temp += ".tmp";
    FileHandle out = create_temp_file(temp, "wb");
    bool ok = out && std::fseek(from, 0, SEEK_SET) == 0;
    char buffer[1 << 16];
    while (ok) {
        size_t n = std::fread(buffer, 1, sizeof buffer, from);
        if (n == 0) {
            // fread gives 0 both at the end and on an error; ferror tells them apart.
            ok = std::ferror(from) == 0;
            break;
        }
        ok = std::fwrite(buffer, 1, n, out.get()) == n;
    }
    if (out) {
        ok = close_synced(out) && ok;
    }
    if (ok) {
        // The stamp comes after the close, as buffered data written later would move the time
        // again. It reverses open_file_time's conversion: 20,000,005 becomes 2 s and 500 ns.
        // UTIME_OMIT leaves the access time alone.
        timespec times[2] = {};
        times[0].tv_nsec = UTIME_OMIT;
        times[1].tv_sec = static_cast<time_t>(write_time / 10'000'000u);
        times[1].tv_nsec = static_cast<long>(write_time % 10'000'000u) * 100;
        ok = utimensat(AT_FDCWD, temp.c_str(), times, 0) == 0;
    }
    std::error_code ec;
    if (ok) {
        fs::rename(temp, to, ec);
        ok = !ec;
    }
    if (!ok) {
        fs::remove(temp, ec);
    }
    return ok;
}

} // namespace tovrel
