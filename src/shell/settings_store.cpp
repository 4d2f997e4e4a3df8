/*
 * Keeps one game's settings in a text file under the store's root, read whole into a cache on
 * first use. Reads and writes get that cache from stored_of; lines without a name stay in it raw
 * and are written back unchanged. A plain write only marks the cache as changed, and
 * settings_flush or the next flushed write then replaces the file through a temporary one beside
 * it. A store without a root gives fallbacks and refuses writes, and a file that exists but could
 * not be read is not overwritten.
 */
#include "shell/settings_store.h"

#include "base/decimal.h"
#include "base/sjis.h"
#include "shell/env_settings.h"
#include "shell/settings_escape.h"
#include "storage/host_files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace tovrel {
namespace {

constexpr std::string_view kHeader = "; tovrel settings: NAME=TEXT, %XX is a byte";
// A stored number longer than this is not read.
constexpr size_t kMaxNumberText = 511;

// Folds single-byte letters; host names here are UTF-8 or escaped ASCII.
bool same_name_folded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
        if (fold(a[i]) != fold(b[i])) {
            return false;
        }
    }
    return true;
}

// The exact name when it exists, else one that differs only in case.
fs::path existing_or(const fs::path& folder, const std::string& host_name) {
    std::error_code ec;
    fs::path exact = folder / host_name;
    if (fs::exists(exact, ec)) {
        return exact;
    }
    // A missing folder sets ec and skips the loop, so the exact name comes back as the one to
    // create. If several names differ only in case, the first one the directory lists wins, and
    // that order is unspecified.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (same_name_folded(it->path().filename().string(), host_name)) {
            return it->path();
        }
    }
    return exact;
}

std::string part_name(std::string_view sjis) {
    // An empty text still needs a usable name: an empty game gives "_.ini".
    return sjis.empty() ? "_" : escape_settings_text(sjis, EscapeFor::PathPart);
}

// nullopt when the file exists but cannot be read.
std::optional<std::vector<StoredLine>> load(const fs::path& path) {
    std::vector<StoredLine> file;
    FileHandle in(std::fopen(path.c_str(), "rb"));
    if (!in) {
        // No file yet is an ordinary first run and gives an empty list that may be written. Any
        // other failure gives nullopt, which blocks writes so that settings nobody could read are
        // not replaced.
        if (errno == ENOENT || errno == ENOTDIR) {
            return file;
        }
        return std::nullopt;
    }
    std::string bytes;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in.get())) > 0) {
        bytes.append(buffer, n);
    }
    if (std::ferror(in.get())) {
        return std::nullopt;
    }
    std::string_view rest = bytes;
    while (!rest.empty()) {
        size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        // Taken before the carriage return is removed, so a line without a name goes back with its
        // own line end.
        StoredLine stored{std::string(line), std::nullopt, {}};
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        // The first "=" splits the line: "A=B=C" is the name "A" with the value "B=C". A "="
        // inside a name is stored as "%3D".
        size_t eq = line.find('=');
        // Tested on the escaped text, so a name that begins with ";" arrives as "%3B" and is not
        // taken for a comment.
        bool comment = line.empty() || line[0] == ';' || line[0] == '#' || line[0] == '[';
        if (!comment && eq != std::string_view::npos) {
            stored.name = unescape_settings_text(line.substr(0, eq));
            stored.value = unescape_settings_text(line.substr(eq + 1));
        }
        file.push_back(std::move(stored));
    }
    return file;
}

// With duplicate names the first line serves both reads and writes; the later ones stay as they
// are.
StoredLine* find_value(std::vector<StoredLine>& lines, std::string_view name) {
    for (StoredLine& line : lines) {
        if (line.name && sjis::equals_nocase(*line.name, name)) {
            return &line;
        }
    }
    return nullptr;
}

// The cache filled on first use; null when the store has no root.
StoredSettings* stored_of(const SettingsStore& store) {
    if (store.root.empty()) {
        return nullptr;
    }
    StoredSettings& st = store.stored;
    if (!st.loaded) {
        // Set before loading, so a failed load is not tried again and the store goes on refusing
        // writes.
        st.loaded = true;
        st.path = settings_file(store);
        std::optional<std::vector<StoredLine>> lines = load(st.path);
        st.readable = lines.has_value();
        if (lines) {
            st.lines = std::move(*lines);
        }
    }
    return &st;
}

std::optional<std::string> read_value(const SettingsStore& store, std::string_view name) {
    StoredSettings* st = stored_of(store);
    if (!st) {
        return std::nullopt;
    }
    StoredLine* line = find_value(st->lines, name);
    return line ? std::optional<std::string>(line->value) : std::nullopt;
}

std::string render(const std::vector<StoredLine>& lines) {
    std::string out;
    for (const StoredLine& line : lines) {
        if (line.name) {
            // Names and values are escaped afresh, so a line edited by hand may come back spelled
            // differently with the same meaning.
            out += escape_settings_text(*line.name, EscapeFor::Name);
            out += '=';
            out += escape_settings_text(line.value, EscapeFor::Value);
        } else {
            out += line.raw;
        }
        out += '\n';
    }
    return out;
}

// A rename is recorded in the folder, so it is the folder's sync that makes it last.
bool sync_folder(const fs::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    bool ok = ::fsync(fd) == 0;
    // close stands first so that the descriptor is released even when fsync failed.
    return ::close(fd) == 0 && ok;
}

// Writes the bytes to a new file beside the target and renames it into place.
bool replace_file(const fs::path& path, std::string_view bytes, bool synced) {
    std::string temp = path.string() + ".XXXXXX";
    // Fills in the six X's within temp. The file lies in the target's own folder because rename
    // cannot cross file systems.
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    FileHandle out(::fdopen(fd, "wb"));
    if (!out) {
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    }
    // The bytes reach the disk before the rename does, so a crash leaves the
    // old file or the new one, never an empty one; only the folder's sync,
    // which makes this very change last, is left to the flushed writes.
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out.get()) == bytes.size();
    // Called before ok is tested, so it runs even after a short write.
    ok = close_synced(out) && ok;
    ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // If only the folder's sync fails, the new file is already in place, yet the write counts as
    // failed.
    return !synced || sync_folder(path.parent_path());
}

// Replaces the file when values changed; synced writes reach the disk first.
int write_changes(StoredSettings& st, bool synced) {
    if (!st.changed) {
        return 0;
    }
    std::error_code ec;
    fs::create_directories(st.path.parent_path(), ec);
    if (ec || !replace_file(st.path, render(st.lines), synced)) {
        return -1;
    }
    // Cleared only on success: after a failure the next flush tries again.
    st.changed = false;
    return 0;
}

int write_value(const SettingsStore& store, std::string_view name, std::string_view text,
                bool synced) {
    StoredSettings* st = stored_of(store);
    if (!st || !st->readable) {
        return -1;
    }
    std::error_code ec;
    // Made even for a plain write, so that an unusable place is reported now and not first at the
    // flush.
    fs::create_directories(st->path.parent_path(), ec);
    if (ec) {
        return -1;
    }
    // Only a new or empty file gets the header, which has no name and so is kept as a raw line.
    if (st->lines.empty()) {
        st->lines.push_back({std::string(kHeader), std::nullopt, {}});
    }
    if (StoredLine* line = find_value(st->lines, name)) {
        // Storing the same text again does not cause the file to be rewritten.
        if (line->value != text) {
            line->value = text;
            st->changed = true;
        }
    } else {
        st->lines.push_back({{}, std::string(name), std::string(text)});
        st->changed = true;
    }
    // A flushed write saves the whole cache, earlier plain writes included.
    return synced ? write_changes(*st, true) : 0;
}

} // namespace

SettingsStore open_settings_store(const EnvSettings& env, fs::path root) {
    return {std::move(root), env_string(env, EnvText::REG_GLOBAL),
            env_string(env, EnvText::REG_LOCAL)};
}

fs::path settings_file(const SettingsStore& store) {
    fs::path folder = existing_or(store.root, part_name(store.company));
    return existing_or(folder, part_name(store.game) + ".ini");
}

// Clears what a run left behind when it stopped between creating a temporary file and renaming it.
// start_game calls this once it holds the instance lock.
void remove_leftover_temporaries(const SettingsStore& store) {
    if (store.root.empty()) {
        return;
    }
    fs::path file = stored_of(store)->path;
    // For "GAME.ini" the prefix is "GAME.ini.", so "GAME.ini.a1B2c3" matches and "GAME.ini.bak"
    // does not.
    std::string prefix = file.filename().string() + ".";
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(file.parent_path(), ec)) {
        std::string name = e.path().filename().string();
        // mkostemp's six letters and digits after the file's own name.
        bool temporary =
            name.size() == prefix.size() + 6 && name.starts_with(prefix) &&
            std::all_of(name.begin() + static_cast<long>(prefix.size()), name.end(),
                        [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
        std::error_code kind_ec;
        if (temporary && e.is_regular_file(kind_ec)) {
            fs::remove(e.path(), kind_ec);
        }
    }
}

int32_t reg_read_int(const SettingsStore& store, std::string_view name, int32_t fallback) {
    std::optional<std::string> text = read_value(store, name);
    // The fallback covers a missing or overlong text; any other stored text goes through
    // decimal_prefix, number or not.
    if (!text || text->size() > kMaxNumberText) {
        return fallback;
    }
    return decimal_prefix(*text);
}

int reg_read_string(const SettingsStore& store, std::string_view name, std::string_view fallback,
                    size_t size, std::string& out) {
    std::optional<std::string> text = read_value(store, name);
    out = text ? *text : std::string(fallback);
    // size counts a terminator, so 512 leaves 511 bytes, and 0 means no limit. The fallback is cut
    // as well.
    if (size != 0 && out.size() > size - 1) {
        out.resize(size - 1);
    }
    return text ? 0 : -1;
}

std::vector<std::pair<std::string, std::string>> reg_read_prefixed(const SettingsStore& store,
                                                                   std::string_view prefix) {
    std::vector<std::pair<std::string, std::string>> found;
    StoredSettings* st = stored_of(store);
    if (!st) {
        return found;
    }
    // Results keep the file's order and the stored spelling of each name.
    for (const StoredLine& line : st->lines) {
        if (line.name && line.name->size() >= prefix.size() &&
            sjis::equals_nocase(std::string_view(*line.name).substr(0, prefix.size()), prefix)) {
            found.emplace_back(*line.name, line.value);
        }
    }
    return found;
}

int reg_write_int(const SettingsStore& store, std::string_view name, int32_t value) {
    return write_value(store, name, std::to_string(value), false);
}

int reg_write_string(const SettingsStore& store, std::string_view name, std::string_view text) {
    return write_value(store, name, text, false);
}

int reg_write_string_flushed(const SettingsStore& store, std::string_view name,
                             std::string_view text) {
    return write_value(store, name, text, true);
}

int settings_flush(const SettingsStore& store) {
    StoredSettings* st = stored_of(store);
    // Leaves out the folder's sync: a crash soon afterwards may bring back the older file, but a
    // whole one.
    return st ? write_changes(*st, false) : 0;
}

} // namespace tovrel
