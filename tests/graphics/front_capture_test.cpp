/*
 * Checks that saving the front page as a bitmap writes the right pixels and that unsuitable pages
 * are refused. The first test queues an answer for the save dialog, captures, then reads the
 * chosen file back and compares it with the page in memory. The answer has to be queued before the
 * capture call, which asks for the path while it runs.
 */
#include "base/text_format.h"
#include "graphics/front_capture.h"
#include "graphics/front_page.h"
#include "graphics_fixture.h"

#include <fstream>
#include <iterator>

namespace tovrel::test {
namespace {

class FrontCaptureTest : public GraphicsTest {
  protected:
    std::vector<uint8_t> read_file(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Joins four little-endian bytes. The top byte is widened to unsigned before the shift,
    // because 128 or more shifted by 24 would not fit a signed int.
    static uint32_t u32_at(const std::vector<uint8_t>& b, size_t at) {
        return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t{b[at + 3]} << 24);
    }
};

TEST_F(FrontCaptureTest, WritesTheVisiblePartOfTheFrontPage) {
    int32_t front = create_shell_front_page(g, 5, 3);
    fill_bytes(front, [](size_t i) { return i * 5 + 3; });
    const Page& p = at(front);
    struct Case {
        std::optional<Rect> visible;
        Rect written;
    } cases[] = {
        {std::nullopt, {0, 0, 5, 3}}, {Rect{1, 1, 9, 9}, {1, 1, 4, 2}}, // clipped to the page
    };
    int shot = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(shot);
        auto chosen = dir.path() / ("shot" + std::to_string(++shot) + ".bmp");
        platform.queue_save_dialog({DialogOutcome::Chosen, chosen.string()});
        auto folder =
            capture_front_page(g, vm, dir.path().string(), sjis_text("Capture_"), c.visible);
        ASSERT_TRUE(folder);
        EXPECT_EQ(*folder, dir.path());
        std::vector<uint8_t> bmp = read_file(chosen);
        const Rect& w = c.written;
        // File rows are padded to a multiple of four: 5 pixels need 15 bytes and take 16, while 4
        // pixels need exactly 12.
        size_t row_bytes = (size_t(w.width) * 3 + 3) & ~size_t{3};
        ASSERT_EQ(bmp.size(), 54 + row_bytes * w.height + 2);
        EXPECT_EQ(u32_at(bmp, 18), uint32_t(w.width));
        EXPECT_EQ(u32_at(bmp, 22), uint32_t(w.height));
        for (int32_t y = 0; y < w.height; ++y) {
            // The file stores its rows bottom-up, so row 0 of the rectangle is the last one in the
            // file.
            const uint8_t* file_row = &bmp[54 + size_t(w.height - 1 - y) * row_bytes];
            const uint8_t* page_row = p.row(w.y + y) + size_t(w.x) * 3;
            EXPECT_TRUE(std::equal(page_row, page_row + w.width * 3, file_row)) << y;
        }
    }
}

TEST_F(FrontCaptureTest, OnlyATwentyFourBitFrontPageIsCaptured) {
    EXPECT_FALSE(capture_front_page(g, vm, "/", "Capture_")) << "no front page yet";
    set_front_page(g, page(4, 4, true));
    EXPECT_FALSE(capture_front_page(g, vm, "/", "Capture_"));
    set_front_page(g, page(4, 4));
    // Column 4 is the first one past a page 4 wide, so clipping leaves an empty rectangle.
    EXPECT_FALSE(front_page_capture_image(g, Rect{4, 0, 2, 2})) << "nothing visible";
    EXPECT_TRUE(platform.save_dialogs().empty()) << "no dialog when nothing can be captured";
}

} // namespace
} // namespace tovrel::test
