// The window image as a PNG file: what the headless backend's screenshots are.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tovrel {

// 24-bit blue-green-red rows as an RGB PNG; empty when libpng refuses.
std::vector<uint8_t> encode_bgr_png(const uint8_t* pixels, int32_t width, int32_t height,
                                    uint32_t stride);
// Writes the bytes to path; false with error set otherwise.
bool write_file_bytes(const std::string& path, const std::vector<uint8_t>& bytes,
                      std::string& error);

} // namespace tovrel
