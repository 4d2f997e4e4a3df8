/*
 * Checks the BMP bytes that encode_capture_bmp makes and the way capture_screen asks for a path
 * and writes them. The gradient derives each pixel from its coordinates, so a flipped row, a
 * shifted column or swapped colours show up as a wrong byte. The file test queues the dialog's
 * answer before each capture, then reads back the recorded request, the file and the message
 * boxes.
 */
#include "base/text_format.h"
#include "general_fixture.h"
#include "vm/screen_capture.h"

#include <fstream>
#include <iterator>

namespace tovrel::test {
namespace {

uint32_t u32_at(const std::vector<uint8_t>& b, size_t at) {
    // Little-endian. The top byte is widened before its shift because a byte of 0x80 or more moved
    // up by 24 would not fit a signed int. The caller keeps at + 3 inside the buffer.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t{b[at + 3]} << 24);
}

// Pixel (x, y) has blue x, green y, red 7.
std::vector<uint8_t> gradient(int32_t width, int32_t height, size_t stride) {
    // The filler 0xEE marks the bytes between the end of a row and its stride; if the encoder
    // copied them, the zero padding checks would fail.
    std::vector<uint8_t> pixels(stride * static_cast<size_t>(height), 0xEE);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* p = &pixels[static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 3];
            // Coordinates wrap at 256, so column 800 has blue 800 - 768 = 32.
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = 7;
        }
    }
    return pixels;
}

TEST(ScreenCapture, RowsArePaddedAndBottomUp) {
    const int32_t kWidth = 801;
    const int32_t kHeight = 3;
    // A row holds 801 * 3 = 2403 bytes. The source pads it to 2408 but the file to 2404, the next
    // multiple of 4, so the encoder cannot copy whole source rows.
    std::vector<uint8_t> pixels = gradient(kWidth, kHeight, 2408);
    std::vector<uint8_t> bmp = encode_capture_bmp({kWidth, kHeight, 2408, pixels.data()});
    const size_t kRow = 2404;
    // 54 header bytes, 3 * 2404 for the rows and 2 closing zero bytes make 7268.
    ASSERT_EQ(bmp.size(), 54 + kHeight * kRow + 2);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(u32_at(bmp, 2), bmp.size());
    EXPECT_EQ(u32_at(bmp, 10), 54u);
    EXPECT_EQ(u32_at(bmp, 14), 40u);
    EXPECT_EQ(u32_at(bmp, 18), 801u);
    EXPECT_EQ(u32_at(bmp, 22), 3u);
    EXPECT_EQ(bmp[26] | (bmp[27] << 8), 1);
    EXPECT_EQ(bmp[28] | (bmp[29] << 8), 24);
    EXPECT_EQ(u32_at(bmp, 30), 0u);
    for (size_t file_row = 0; file_row < 3; ++file_row) {
        SCOPED_TRACE(file_row);
        size_t row = 54 + file_row * kRow;
        // The first row in the file is the bottom one, y = 2.
        uint8_t y = static_cast<uint8_t>(2 - file_row);
        EXPECT_EQ(bmp[row + 0], 0);
        EXPECT_EQ(bmp[row + 1], y);
        EXPECT_EQ(bmp[row + 2], 7);
        EXPECT_EQ(bmp[row + 800 * 3], static_cast<uint8_t>(800));
        // Pixels fill offsets 0 to 2402, which leaves one padding byte.
        EXPECT_EQ(bmp[row + 2403], 0) << "padding";
    }
    EXPECT_EQ(bmp[bmp.size() - 1], 0);
    EXPECT_EQ(bmp[bmp.size() - 2], 0);
}

TEST_F(GeneralCallsTest, CaptureAsksForThePathAndWritesTheFile) {
    std::vector<uint8_t> pixels = gradient(4, 2, 12);
    CaptureImage image{4, 2, 12, pixels.data()};
    auto chosen = dir.path() / "shots" / "a.bmp";
    std::filesystem::create_directories(chosen.parent_path());
    // The answer must be queued before the capture, which asks for the path while it runs.
    platform.queue_save_dialog({DialogOutcome::Chosen, chosen.string()});
    auto folder = capture_screen(vm, image, "/start", sjis_text("Capture_"));
    ASSERT_TRUE(folder);
    EXPECT_EQ(*folder, chosen.parent_path());
    ASSERT_EQ(platform.save_dialogs().size(), 1u);
    const SaveDialogRequest& r = platform.save_dialogs()[0];
    EXPECT_EQ(r.title, "画面の保存(キャプチャ)");
    EXPECT_EQ(r.filter_name, "BMP Files (*.BMP)");
    EXPECT_EQ(r.folder, "/start");
    EXPECT_EQ(r.file_name, "Capture_(26年03月04日 09時05分07秒).bmp");
    std::ifstream in(chosen, std::ios::binary);
    std::vector<uint8_t> written((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(written, encode_capture_bmp(image));

    // Debug mode names the file after the window; long paths are refused.
    debug_mode();
    boxes.caption = sjis_text("窓");
    // The slash and 191 letters make 192 characters, which is already too long. The refusal comes
    // after the dialog, so the request with its proposed name is still recorded.
    platform.queue_save_dialog({DialogOutcome::Chosen, "/" + std::string(191, 'x')});
    EXPECT_FALSE(capture_screen(vm, image, "/start", "Capture_"));
    EXPECT_EQ(platform.save_dialogs().back().file_name, "窓(26年03月04日 09時05分07秒).bmp");
    ASSERT_EQ(platform.boxes().size(), 1u);
    EXPECT_EQ(platform.boxes()[0].text, "ファイル名が長すぎます");
}

} // namespace
} // namespace tovrel::test
