/*
 * Gives a test a uniquely named folder under the system's temporary folder and removes it, with
 * its contents, when the object ends. TempDir::write goes through write_file, which creates
 * missing parent folders and replaces an existing file.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace tovrel::test {
namespace fs = std::filesystem;

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "tovrel-test-XXXXXX").string();
    // mkdtemp overwrites the XXXXXX in place, so it needs the string's own writable buffer.
    char* made = mkdtemp(pattern.data());
    if (!made) {
        ADD_FAILURE() << "mkdtemp failed";
        return;
    }
    path_ = made;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error code overload reports a failure without throwing, which a destructor must not do.
    fs::remove_all(path_, ec);
}

fs::path TempDir::write(std::string_view relative, std::string_view bytes) const {
    fs::path p = path_ / relative;
    write_file(p, bytes);
    return p;
}

std::string read_file(const fs::path& path) {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& path, std::string_view bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void shift_write_time(const fs::path& path, int seconds) {
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(seconds));
}

} // namespace tovrel::test
