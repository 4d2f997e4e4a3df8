// The screen capture menu command: the displayed part of a 24-bit front page
// written as an uncompressed Windows bitmap through a save dialog.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovrel {

struct Vm;

// 24-bit blue-green-red rows, top-down, stride bytes apart.
struct CaptureImage {
    int32_t width = 0;
    int32_t height = 0;
    size_t stride = 0;
    const uint8_t* pixels = nullptr;
};

// The file: 14-byte header, 40-byte information header with a positive
// height, rows bottom-up padded to 4 bytes, and two zero bytes at the end.
std::vector<uint8_t> encode_capture_bmp(const CaptureImage& image);

// "BASE(YY年MM月DD日 HH時MM分SS秒).bmp", Shift-JIS.
std::string capture_file_name(std::string_view base, const std::tm& when);

// Asks for the path (starting in folder, UTF-8) and writes the file. The base
// name is CAPTURE_NAME in product mode and the window title in debug mode.
// Gives the chosen folder, to be stored as the next default, after success.
std::optional<std::filesystem::path> capture_screen(Vm& vm, const CaptureImage& image,
                                                    const std::string& folder,
                                                    std::string_view capture_name);

} // namespace tovrel
