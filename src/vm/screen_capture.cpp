/*
 * Turns a top-down 24-bit image into the bytes of a bitmap file and saves them at a path the
 * player picks. A capture builds a default name from a base and the local time, asks for the path,
 * and only then encodes and writes, so a cancelled dialog costs no encoding. No state is kept
 * here. The result is empty both after a cancel and after a failed write.
 */
#include "vm/screen_capture.h"

#include "base/cp932.h"
#include "base/sjis.h"
#include "base/text_format.h"
#include "storage/safe_file.h"
#include "storage/write_paths.h"
#include "vm/debug_log.h"
#include "vm/save_dialog.h"
#include "vm/vm.h"

#include <cstring>

namespace tovrel {
namespace {

constexpr size_t kHeaderBytes = 54;

// Low byte first, whatever the host's byte order. The buffer must already reach at + 1, since
// nothing is grown or checked.
void put_u16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}

void put_u32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    put_u16(out, at, v & 0xFFFF);
    put_u16(out, at + 2, v >> 16);
}

} // namespace

std::vector<uint8_t> encode_capture_bmp(const CaptureImage& image) {
    size_t width = static_cast<size_t>(image.width);
    size_t rows = static_cast<size_t>(image.height);
    // Rounds a row up to a multiple of 4: a width of 5 gives 15 bytes of pixels and (15 + 3) & ~3
    // = 16 bytes per row. The padding is zero because the buffer starts zeroed.
    size_t row_bytes = (width * 3 + 3) & ~size_t{3};
    size_t pixel_bytes = rows * row_bytes;
    std::vector<uint8_t> out(kHeaderBytes + pixel_bytes + 2, 0);
    out[0] = 'B';
    out[1] = 'M';
    put_u32(out, 2, static_cast<uint32_t>(out.size()));
    put_u32(out, 10, kHeaderBytes);
    put_u32(out, 14, 40);
    put_u32(out, 18, static_cast<uint32_t>(image.width));
    put_u32(out, 22, static_cast<uint32_t>(image.height));
    put_u16(out, 26, 1);
    put_u16(out, 28, 24);
    put_u32(out, 34, static_cast<uint32_t>(pixel_bytes));
    for (size_t y = 0; y < rows; ++y) {
        // Flips the image: of 3 rows, source row 0 lands in slot 2.
        std::memcpy(&out[kHeaderBytes + (rows - 1 - y) * row_bytes],
                    image.pixels + y * image.stride, width * 3);
    }
    return out;
}

std::string capture_file_name(std::string_view base, const std::tm& t) {
    std::string b(base);
    // tm_year counts from 1900 and tm_mon from 0, so 124 becomes 24 and January becomes 1.
    return sjis_format("%s(%02d年%02d月%02d日 %02d時%02d分%02d秒).bmp", b.c_str(), t.tm_year % 100,
                       t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
}

std::optional<std::filesystem::path> capture_screen(Vm& vm, const CaptureImage& image,
                                                    const std::string& folder,
                                                    std::string_view capture_name) {
    std::string_view base =
        vm.debug.settings.debug_mode ? std::string_view(vm.boxes.caption) : capture_name;
    SaveDialogRequest request;
    request.title = "画面の保存(キャプチャ)";
    request.filter_name = "BMP Files (*.BMP)";
    request.filter_pattern = "*.bmp";
    request.default_extension = "bmp";
    request.folder = folder;
    request.file_name = to_utf8_or_raw(capture_file_name(base, local_time_now(vm)));
    SavePathChoice chosen = choose_save_path(vm, request);
    if (chosen.kind != SavePathChoice::Kind::Chosen) {
        return std::nullopt;
    }
    std::vector<uint8_t> bytes = encode_capture_bmp(image);
    std::filesystem::path path = chosen.path;
    if (!write_file_safely(path, bytes)) {
        return std::nullopt;
    }
    return path.parent_path();
}

} // namespace tovrel
