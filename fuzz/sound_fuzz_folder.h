// A game folder for the sound fuzz targets: each input becomes the one file of
// its data group, read back through the resource lookup as a Stream would.
#pragma once

#include "platform/headless/headless_platform.h"
#include "sound/sound_source.h"
#include "storage/storage.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace tovrel::fuzz {

class SoundFuzzFolder {
  public:
    explicit SoundFuzzFolder(const std::string& name) : name_(name), folder_(make_folder()) {
        std::filesystem::create_directories(folder_ / "data");
        write("");
        register_group(storage_, "data", false);
    }
    ~SoundFuzzFolder() { std::filesystem::remove_all(folder_); }

    void write(std::string_view bytes) {
        std::ofstream(folder_ / "data" / name_, std::ios::binary | std::ios::trunc)
            .write(bytes.data(), std::streamsize(bytes.size()));
    }

    // Opens the file (looping over itself as its own loop part) and reads it.
    void play(int32_t reads) {
        Stream s;
        s.file_name = name_;
        s.loop_name = name_;
        s.loop = -1;
        if (!open_source(storage_, s)) {
            return;
        }
        for (int32_t i = 0; i < reads; ++i) {
            std::vector<uint8_t> bytes = read_source(storage_, s, 1 + i % 2);
            if (bytes.size() > 8 * 35280 * 2) {
                __builtin_trap();
            }
        }
    }

  private:
    static std::filesystem::path make_folder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tovrel-fuzz-XXXXXX").string();
        return mkdtemp(pattern.data()) ? pattern : std::string();
    }

    std::string name_;
    std::filesystem::path folder_;
    HeadlessPlatform platform_{nullptr};
    MessageBoxes boxes_{platform_};
    Storage storage_{boxes_, folder_};
};

} // namespace tovrel::fuzz
