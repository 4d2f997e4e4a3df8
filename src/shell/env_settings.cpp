/*
 * Turns the bytes of a settings file into key/value entries and answers lookups on them. parse_env
 * cuts the input with next_line and hands usable lines to add_line, which fills the entry list and
 * the index of first positions together. The lookups by enum take name and default from the key
 * tables and pass them to the lookups by name, which search through env_find.
 */
#include "shell/env_settings.h"

#include "base/decimal.h"
#include "base/text_format.h"
#include "storage/storage.h"

namespace tovrel {
namespace {

constexpr size_t kMaxLines = 400;
// A line as the reader's 512-byte buffer holds it: 511 bytes and the terminator.
constexpr size_t kMaxLineBytes = 511;
// The value must start within this many bytes after the key.
constexpr size_t kMaxValueGap = 99;

bool is_separator(char c) {
    // Without the cast, Shift-JIS bytes from 0x80 up could be negative and would count as blanks.
    return static_cast<unsigned char>(c) <= 0x20;
}

// The next line as a text-mode reader returns it: CR LF read as LF, a long line
// split into pieces of at most 511 bytes, the line end kept.
std::string_view next_line(std::string_view& rest, std::string& storage) {
    storage.clear();
    while (!rest.empty() && storage.size() < kMaxLineBytes) {
        char c = rest.front();
        // Only the CR is dropped here, and the next pass takes the LF. A CR without an LF stays in
        // the line and acts as a separator.
        if (c == '\r' && rest.size() > 1 && rest[1] == '\n') {
            rest.remove_prefix(1);
            continue;
        }
        rest.remove_prefix(1);
        storage += c;
        if (c == '\n') {
            break;
        }
    }
    return storage;
}

void add_line(EnvSettings& env, std::string_view line) {
    size_t key_end = 0;
    while (key_end < line.size() && !is_separator(line[key_end])) {
        ++key_end;
    }
    size_t start = key_end;
    while (start < line.size() && is_separator(line[start])) {
        ++start;
    }
    // A key without a value, or with 100 or more blanks before it, gives no entry.
    if (start == line.size() || start - key_end > kMaxValueGap) {
        return;
    }
    size_t end = start;
    // The value ends at the next blank: "KEY a b" stores "a", while "KEY a|b" stores "a b".
    while (end < line.size() && !is_separator(line[end])) {
        ++end;
    }
    EnvEntry entry{std::string(line.substr(0, key_end)),
                   std::string(line.substr(start, end - start))};
    for (char& c : entry.value) {
        if (c == '|') {
            c = ' ';
        }
    }
    // emplace leaves an existing key alone, so a duplicate is listed in entries but not indexed.
    // The size before the push is the new entry's position.
    env.first.emplace(entry.key, env.entries.size());
    env.entries.push_back(std::move(entry));
}

} // namespace

EnvSettings parse_env(std::string_view bytes) {
    // Text mode ends the file at a Ctrl-Z byte.
    bytes = bytes.substr(0, bytes.find('\x1a'));
    EnvSettings env;
    std::string storage;
    // Skipped lines and the pieces of a split line count towards the limit too.
    for (size_t n = 0; n < kMaxLines && !bytes.empty(); ++n) {
        std::string_view line = next_line(bytes, storage);
        if (line.starts_with("[EOF]")) {
            break;
        }
        if (line.empty() || is_separator(line[0]) || line[0] == '/') {
            continue;
        }
        add_line(env, line);
    }
    return env;
}

EnvSettings read_env_file(Storage& storage, std::string_view name) {
    uint64_t size = resource_size(storage, name);
    FileHandle file = open_resource(storage, name, "rt");
    if (!file) {
        return {};
    }
    std::string bytes(static_cast<size_t>(size), '\0');
    // Text mode can deliver fewer bytes than the resource size, so the rest is cut off.
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
    return parse_env(bytes);
}

const std::string* env_find(const EnvSettings& env, std::string_view key) {
    auto it = env.first.find(std::string(key));
    return it == env.first.end() ? nullptr : &env.entries[it->second].value;
}

int32_t env_int(const EnvSettings& env, std::string_view key, int32_t fallback) {
    const std::string* value = env_find(env, key);
    return value ? decimal_prefix(*value) : fallback;
}

std::string env_string(const EnvSettings& env, std::string_view key, size_t size,
                       std::string_view fallback) {
    const std::string* value = env_find(env, key);
    std::string text = value ? *value : std::string(fallback);
    if (size != 0 && text.size() > size - 1) {
        text.resize(size - 1);
    }
    return text;
}

int32_t env_int(const EnvSettings& env, EnvInt key) {
    const EnvIntKey& k = kEnvIntKeys[static_cast<size_t>(key)];
    return env_int(env, k.name, k.fallback);
}

std::string env_string(const EnvSettings& env, EnvText key) {
    const EnvTextKey& k = kEnvTextKeys[static_cast<size_t>(key)];
    return env_string(env, k.name, k.size, sjis_text(k.fallback_utf8));
}

} // namespace tovrel
