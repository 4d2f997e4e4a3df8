// Screenshots and reference pictures read as packed RGB, for comparing pixels.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace tovrel::test {

struct Rgb {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> pixels; // 3 bytes a pixel, rows without padding
};

// Any PNG, converted to RGB; false when libpng cannot read it.
bool read_rgb_png(const std::filesystem::path& path, Rgb& out);

} // namespace tovrel::test
