// Picture files on the host for tovrel-pic: whole-file reads, atomic writes and
// decoding by signature (PNG, BMP, RCT, RC8).
#pragma once

#include "graphics/picture_image.h"
#include "graphics/rct_format.h"
#include "storage/scramble.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tovrel::pic {

enum class FileFormat { Unknown, Png, Bmp, Rct, Rc8 };

std::optional<std::vector<uint8_t>> read_whole_file(const std::filesystem::path& path);
// Through a temporary file renamed into place; false on any failure.
bool write_whole_file(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

FileFormat detect_format(const std::vector<uint8_t>& bytes);
const char* format_name(FileFormat format);

struct LoadedPicture {
    FileFormat format = FileFormat::Unknown;
    DecodedPicture picture;
    RctHeader rct; // for RCT files
};

// Decodes a file; difference pictures are merged with their base from the same
// folder (a missing base leaves the marker pixels and is told on stderr). The
// error text is empty on success.
std::optional<LoadedPicture> load_picture_file(const std::filesystem::path& path,
                                               const PictureKey& key, std::string& error);

} // namespace tovrel::pic
