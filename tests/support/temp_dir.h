// A fresh folder per test, removed afterwards, with small file helpers.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tovrel::test {

class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view relative) const { return path_ / relative; }

    // Writes a file below the folder, creating the folders on the way.
    std::filesystem::path write(std::string_view relative, std::string_view bytes) const;

  private:
    std::filesystem::path path_;
};

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, std::string_view bytes);

// Moves a file's write time by the given number of seconds.
void shift_write_time(const std::filesystem::path& path, int seconds);

} // namespace tovrel::test
