/*
 * Runs the picture calls against small generated files and compares the resulting page bytes with
 * the images they were made from. Setup writes the files to a temporary folder and registers it as
 * a storage group, after which scripts load them by name. A name ending in an underscore stands
 * for the alpha picture of the name before it, either a file of its own or the mask inside a PNG.
 * Later tests cover clipping, blending, refusals, retries, passwords and the cache.
 */
#include "base/text_format.h"
#include "graphics/picture_pages.h"
#include "graphics/png_writer.h"
#include "graphics/rct_writer.h"
#include "graphics_fixture.h"
#include "picture_samples.h"
#include "storage/storage.h"

#include <gtest/gtest.h>

namespace tovrel::test {
namespace {

class PictureCallsTest : public GraphicsTest {
  protected:
    void SetUp() override {
        // The base setup comes first because it registers the graphics calls. The sample images
        // are const members, already built before this function runs.
        GraphicsTest::SetUp();
        // This mask is embedded in the file, so chara_ can be loaded although no file has that
        // name; bg gets the same mask as a separate file.
        put("chara.png", write_png(colour, &mask));
        put("bg.rct", write_rct(colour, {}));
        put("bg_.rc8", write_rc8(mask));
        put("plain.rct", write_rct(photo, {}));
        put("odd.rct", write_rct(colour, {}));
        // The alpha pictures of odd and deep are wrong on purpose: one is 5 by 5 beside a 12 by 8
        // picture, the other has 24 bits.
        put("odd_.rc8", write_rc8(mask_picture(5, 5)));
        put("deep.rct", write_rct(colour, {}));
        put("deep_.rct", write_rct(colour, {}));
        put("grey.rc8", write_rc8(mask));
        // This key serves for writing the file alone. The graphics state does not get it, so a
        // test must set the password through the call.
        PictureKey key;
        set_picture_password(key, "pass");
        put("secret.rct", write_rct(photo, {&key, ""}));
        ASSERT_EQ(register_group(storage, "data", false), 0);
    }
    void put(const std::string& name, const std::vector<uint8_t>& bytes,
             const std::string& folder = "data") {
        // The string is built from a byte range, so zero bytes inside the picture do not cut it
        // short.
        dir.write(folder + "/" + name, std::string(bytes.begin(), bytes.end()));
    }
    // Page bytes of one row, without the padding.
    std::vector<uint8_t> row_of(int32_t handle, int32_t y) {
        Page& p = at(handle);
        return {p.row(y), p.row(y) + size_t(p.width) * p.bytes_per_pixel()};
    }
    // Leaving out the padding here too lets a page row and an image row be compared even if their
    // strides differ.
    static std::vector<uint8_t> row_of(const PictureImage& p, int32_t y) {
        return {p.row(y), p.row(y) + size_t(p.width) * (p.is8bit ? 1 : 3)};
    }

    const PictureImage colour = flat_picture(12, 8);
    const PictureImage mask = mask_picture(12, 8);
    const PictureImage photo = photo_picture(10, 6);
};

TEST_F(PictureCallsTest, PageCreateFileHoldsThePicture) {
    int32_t p = call("page_create_file", {"plain"});
    ASSERT_TRUE(reports.empty()) << reports[0];
    EXPECT_EQ(at(p).width, 10);
    EXPECT_FALSE(at(p).persistent);
    for (int32_t y = 0; y < 6; ++y) {
        EXPECT_EQ(row_of(p, y), row_of(photo, y)) << y;
    }
    int32_t m = call("page_create_file", {"grey"});
    EXPECT_TRUE(at(m).is8bit);
    EXPECT_EQ(row_of(m, 4), row_of(mask, 4));
    EXPECT_EQ(at(m).palette, mask.palette);
    // The PNG carries a mask, but this call must ignore it.
    EXPECT_EQ(at(call("page_create_file", {"chara"})).alpha, 0) << "only the withalfa form";
}

TEST_F(PictureCallsTest, AMissingPictureGivesAOnePixelPlaceholder) {
    int32_t p = call("page_create_file", {"nothing"});
    EXPECT_EQ(reports,
              std::vector<std::string>{"page_create_file : ファイル[nothing]が存在しません"});
    EXPECT_EQ(at(p).width, 1);
    EXPECT_EQ(at(p).height, 1);
    EXPECT_FALSE(at(p).is8bit);
    // A trailing underscore asks for an alpha picture, so the placeholder is 8-bit and still has
    // the depth its user expects.
    EXPECT_TRUE(at(call("page_create_file", {"mask_"})).is8bit);
    EXPECT_TRUE(at(call("page_create_file_withalfa", {"none_"})).is8bit);
    EXPECT_EQ(reports.back(), "page_create_file_withalfa : ファイル[none_]が存在しません");
}

TEST_F(PictureCallsTest, WithAlphaAttachesTheUnderscorePictureOfTheBaseName) {
    // The file lies directly in the data folder, so the first name shows that a folder part and an
    // extension do not hinder the search for the picture or its alpha. The second finds a separate
    // alpha file.
    for (const char* name : {"cg\\\\chara.png", "bg"}) {
        SCOPED_TRACE(name);
        int32_t p = call("page_create_file_withalfa", {name});
        ASSERT_TRUE(reports.empty()) << reports[0];
        ASSERT_TRUE(is_page(g.pages, at(p).alpha));
        EXPECT_TRUE(at(p).owns_alpha);
        const Page& a = at(at(p).alpha);
        EXPECT_TRUE(a.is8bit);
        for (int32_t y = 0; y < 8; ++y) {
            EXPECT_EQ(row_of(at(p).alpha, y), row_of(mask, y)) << y;
        }
        // The owned alpha page goes with its page.
        int32_t alpha = at(p).alpha;
        // The alpha handle was copied beforehand, because at(p) would dereference a page that no
        // longer exists.
        call("page_release", {p});
        EXPECT_FALSE(is_page(g.pages, p));
        EXPECT_FALSE(is_page(g.pages, alpha));
    }
}

TEST_F(PictureCallsTest, WithAlphaRefusesAnUnderscorePictureThatDoesNotFit) {
    // Each refused call still yields its colour page, so the table may grow by two. A third entry
    // would be a leaked alpha picture.
    size_t before = g.pages.table.size();
    int32_t odd = call("page_create_file_withalfa", {"odd"});
    int32_t deep = call("page_create_file_withalfa", {"deep"});
    EXPECT_EQ(at(odd).alpha, 0);
    EXPECT_EQ(at(deep).alpha, 0);
    EXPECT_EQ(g.pages.table.size(), before + 2) << "a refused alpha picture leaves no page";
    EXPECT_EQ(reports, (std::vector<std::string>{
                           "page_set_antidata : ページの大きさをそろえる必要が有ります。",
                           "page_set_antidata : αデータのページは８ビットで無いといけません"}));
}

TEST_F(PictureCallsTest, PicUnpackCopiesClippedAndInvalidates) {
    int32_t p = page(8, 8);
    // The pattern gives neighbouring bytes different values, so a stray write outside the copied
    // area shows up.
    fill_bytes(p, [](size_t i) { return 7 * i + 1; });
    std::vector<uint8_t> before = bytes_of(p);
    // With x = -3 the first 3 of 10 columns are cut and 7 remain. From y = 4 there is room for 4
    // of the 6 rows, hence the rectangle (0, 4, 7, 4).
    EXPECT_EQ(call("pic_unpack", {p, "plain", -3, 4}), 0);
    ASSERT_TRUE(reports.empty()) << reports[0];
    ASSERT_EQ(invalidated.size(), 1u);
    EXPECT_EQ(invalidated[0].page, p);
    EXPECT_EQ(invalidated[0].r, (Rect{0, 4, 7, 4}));
    for (int32_t y = 0; y < 8; ++y) {
        for (int32_t x = 0; x < 8; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            bool inside = y >= 4 && x < 7;
            // Inside, the source column is x + 3 because of the cut; elsewhere the old page bytes
            // must remain.
            const uint8_t* want = inside ? photo.row(y - 4) + 3 * (x + 3)
                                         : before.data() + size_t(y) * at(p).stride + 3 * x;
            EXPECT_EQ(pixel(p, x, y), (std::vector<int>{want[0], want[1], want[2]}));
        }
    }
    // Without coordinates the picture goes to (0, 0); a picture fully outside draws nothing.
    call("pic_unpack", {p, "plain"});
    // The picture is 10 wide but the page 8, so 8 pixels or 24 bytes of the row are visible.
    EXPECT_EQ(row_of(p, 0), std::vector<uint8_t>(photo.row(0), photo.row(0) + 24));
    invalidated.clear();
    call("pic_unpack", {p, "plain", 8, 0});
    EXPECT_TRUE(invalidated.empty());
}

TEST_F(PictureCallsTest, PicUnpackDrawsThroughTheUnderscorePicture) {
    int32_t p = page(12, 8);
    int32_t pa = page(12, 8, true);
    at(p).alpha = pa;
    fill_bytes(p, [](size_t i) { return 3 * i; });
    fill_bytes(pa, [](size_t i) { return 200 - i % 50; });
    std::vector<uint8_t> before = bytes_of(p), alpha_before = bytes_of(pa);
    // One name has its mask in a separate file, the other inside the PNG; both must blend alike.
    for (const char* name : {"bg", "chara"}) {
        SCOPED_TRACE(name);
        call("pic_unpack", {p, name});
        ASSERT_TRUE(reports.empty()) << reports[0];
        for (int32_t y = 0; y < 8; ++y) {
            for (int32_t x = 0; x < 12; ++x) {
                int e = mask.row(y)[x] + 1;
                for (int c = 0; c < 3; ++c) {
                    int d = before[size_t(y) * at(p).stride + 3 * x + c];
                    int s = colour.row(y)[3 * x + c];
                    // A high mask value keeps the page and a low one shows the picture. The
                    // weights add up to 257: mask 127 gives e = 128, so d = 100 and s = 200 make
                    // (12800 + 25800) >> 8 = 150. The ends are exact copies, free of rounding.
                    int want = e >= 255 ? d : e <= 2 ? s : (e * d + (257 - e) * s) >> 8;
                    ASSERT_EQ(at(p).row(y)[3 * x + c], want) << x << "," << y;
                }
                int da = alpha_before[size_t(y) * at(pa).stride + x];
                // The page's own alpha is scaled by the same mask: 200 under mask 127 becomes 200
                // * 128 >> 8 = 100, mask 255 leaves it unchanged and mask 0 makes it 0.
                ASSERT_EQ(at(pa).row(y)[x], (da * (mask.row(y)[x] + 1)) >> 8);
            }
        }
        // Both pages are put back so that the second name blends onto the same starting pixels.
        std::copy(before.begin(), before.end(), at(p).pixels.get());
        std::copy(alpha_before.begin(), alpha_before.end(), at(pa).pixels.get());
    }
}

TEST_F(PictureCallsTest, PicUnpackRefusals) {
    int32_t p8 = page(12, 8, true);
    fill_bytes(p8, [](size_t) { return 9; });
    std::vector<uint8_t> before = bytes_of(p8);
    // A 24-bit picture is refused for an 8-bit page. The report names the file that was found,
    // with its extension, while a missing picture is reported by the name the script gave.
    call("pic_unpack", {p8, "bg"});
    call("pic_unpack", {p8, "chara.png"});
    call("pic_unpack", {p8, "nothing"});
    call("pic_unpack", {12345, "bg"});
    EXPECT_EQ(reports, (std::vector<std::string>{
                           "pic_unpack : ファイル[bg.rct]を8bitページに転送しています",
                           "pic_unpack : ファイル[chara.png]を8bitページに転送しています",
                           "pic_unpack : ファイル[nothing]が存在しません",
                           "pic_unpack : ページが存在しません"}));
    EXPECT_EQ(bytes_of(p8), before);
    EXPECT_TRUE(invalidated.empty());
    // An 8-bit picture into an 8-bit page is a plain copy of the indices.
    call("pic_unpack", {p8, "grey"});
    EXPECT_EQ(row_of(p8, 5), row_of(mask, 5));
}

TEST_F(PictureCallsTest, PictureQueries) {
    // The first is found through the mask inside the PNG, whereas plain has neither a mask nor an
    // underscore file.
    EXPECT_EQ(call("is_pic_exist", {"chara_"}), 1);
    EXPECT_EQ(call("is_pic_exist", {"plain_"}), 0);
    EXPECT_EQ(call("pic_len_x", {"plain"}), 10);
    EXPECT_EQ(call("pic_len_y", {"plain"}), 6);
    EXPECT_EQ(call("pic_len_x", {"chara.png"}), 12);
    EXPECT_EQ(call("pic_len_y", {"grey"}), 8);
    // Product mode: the report would be silent, so a missing picture is 1 at once.
    EXPECT_EQ(call("pic_len_x", {"nothing"}), 1);
    EXPECT_EQ(call("pic_len_y", {"nothing"}), 1);
    EXPECT_TRUE(reports.empty());
}

TEST_F(PictureCallsTest, MissingPictureSizeIsReportedAndTriedAgainEachTurn) {
    // Debug mode makes the missing size ask the user. One Retry is queued for each of the two
    // failing turns.
    vm.debug.settings.debug_mode = true;
    platform.queue_answer(BoxAnswer::Retry);
    platform.queue_answer(BoxAnswer::Retry);
    load("len", ".function $f@GLOBAL\nspush \"late\"\nsys pic_len_y 1\nret\n");
    ScriptThread& t = thread0();
    // The thread is started by hand so that the test can run it one turn at a time and change the
    // storage in between.
    start_thread_at(t, require_function(vm, name_hash("$f@GLOBAL")), {});
    EXPECT_EQ(run_thread(vm, t, 1000), Yield::Waiting);
    // The expected text says pic_len_x although the script calls pic_len_y.
    EXPECT_EQ(reports, std::vector<std::string>{"pic_len_x : ファイル[late]が存在しません"});
    EXPECT_EQ(run_thread(vm, t, 1000), Yield::Waiting);
    EXPECT_EQ(reports.size(), 2u) << "one report per turn, no loop inside the call";
    // The file turns up (a newly registered group); the next turn finds it.
    put("late.rct", write_rct(photo, {}), "late");
    ASSERT_EQ(register_group(storage, "late", false), 0);
    run_thread(vm, t, 1000);
    // The waiting call is carried out again and leaves the height of the late picture, 6, on the
    // stack.
    EXPECT_EQ(top_of(t).i, 6);
    EXPECT_EQ(reports.size(), 2u);
}

TEST_F(PictureCallsTest, PasswordUnscramblesPictures) {
    int32_t p = page(10, 6);
    call("pic_set_password", {""});
    call("pic_unpack", {p, "secret"});
    // One row is 10 pixels of 3 bytes, so all 30 must be zero. Loading fails softly: the page is
    // drawn black.
    EXPECT_EQ(row_of(p, 2), std::vector<uint8_t>(30, 0)) << "a wrong key gives a black picture";
    call("pic_set_password", {"pass"});
    // The same name must now be decoded afresh; pixels kept from the attempt with the wrong key
    // would fail the next check.
    call("pic_unpack", {p, "secret"});
    EXPECT_EQ(row_of(p, 2), row_of(photo, 2));
    call("pic_set_password", {""});
    // Another picture is drawn in between, so the last check cannot pass on pixels left over from
    // before.
    call("pic_unpack", {p, "plain"});
    call("pic_unpack", {p, "secret"});
    EXPECT_EQ(row_of(p, 2), row_of(photo, 2)) << "an empty password keeps the key";
}

TEST_F(PictureCallsTest, PicturesBelongToTheGraphicsState) {
    Pictures& pictures = attach_pictures(g, storage);
    // Attaching again must return the existing object, since a new one would lose the cache.
    EXPECT_EQ(&attach_pictures(g, storage), &pictures);
    ASSERT_TRUE(g.hooks.load_picture);
    int32_t p = g.hooks.load_picture(g, "bg");
    ASSERT_TRUE(is_page(g.pages, p));
    EXPECT_EQ(row_of(p, 3), row_of(colour, 3));
    int32_t a = g.hooks.load_picture(g, "chara_");
    EXPECT_TRUE(at(a).is8bit);
    EXPECT_EQ(row_of(a, 3), row_of(mask, 3));
    // The hook signals a missing picture with 0, unlike page_create_file, which makes a
    // placeholder page.
    EXPECT_EQ(g.hooks.load_picture(g, "nothing"), 0);
    // Calls share the cache with the hook.
    uint64_t hits = pictures.cache.hits;
    // The hook has already loaded bg above, so this call must find it in the cache and raise the
    // count by one.
    call("pic_unpack", {page(12, 8), "bg"});
    EXPECT_EQ(pictures.cache.hits, hits + 1);
}

} // namespace
} // namespace tovrel::test
