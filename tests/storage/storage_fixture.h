// A game folder in a temporary folder with a headless platform around it.
#pragma once

#include "platform/headless/headless_platform.h"
#include "storage/archive_writer.h"
#include "storage/name_hash.h"
#include "storage/storage.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <map>
#include <string>

namespace tovrel::test {

class StorageTest : public ::testing::Test {
  protected:
    // Writes game/<group>.arc holding the given files (name -> bytes).
    std::filesystem::path pack(const std::string& group,
                               const std::map<std::string, std::string>& files, int version = 2,
                               const std::filesystem::path& where = {}) {
        // The staging folder goes away on return, so the archive has to be written completely
        // before that.
        TempDir staging;
        std::vector<ArchiveSource> sources;
        for (const auto& [name, bytes] : files) {
            // The key comes from the folded name, so two names that differ only in the case of
            // ASCII letters would get the same key.
            sources.push_back({resource_key(name), name, staging.write(name, bytes)});
        }
        std::filesystem::path out = (where.empty() ? dir.path() : where) / (group + ".arc");
        std::string error = write_archive(out, version, sources);
        EXPECT_EQ(error, "");
        return out;
    }

    // The whole resource through open and size, or "<missing>".
    std::string read(std::string_view name) {
        FileHandle f = open_resource(storage, name, "rb");
        if (!f) {
            return "<missing>";
        }
        // The length comes from the size query and not from the stream, so a resource whose size
        // is given as 0 reads as an empty string. A short read cuts the text to the bytes that
        // arrived.
        std::string bytes(resource_size(storage, name), '\0');
        size_t got = std::fread(bytes.data(), 1, bytes.size(), f.get());
        bytes.resize(got);
        return bytes;
    }

    std::vector<std::string> box_texts() const {
        std::vector<std::string> texts;
        for (const auto& b : platform.boxes()) {
            texts.push_back(b.text);
        }
        return texts;
    }

    // The order of these members matters: boxes is built on platform, and storage on boxes and the
    // path of dir. They are destroyed in reverse, so the folder is removed last.
    TempDir dir;
    HeadlessPlatform platform{nullptr};
    MessageBoxes boxes{platform};
    Storage storage{boxes, dir.path()};
};

} // namespace tovrel::test
