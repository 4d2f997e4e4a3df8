/*
 * Checks the lookups that page commands make before they draw: which picture file a name leads to,
 * whether a transparency picture comes with it, and which Shift-JIS message a refusal gives. The
 * fixture writes a small set of pictures and then registers the folder as a group, so a new sample
 * has to be written before that registration. Each test passes the shared picture store to a
 * planning function and checks the returned plan, without drawing on a page.
 */
#include "base/text_format.h"
#include "graphics/picture_requests.h"
#include "graphics/png_writer.h"
#include "graphics/rct_writer.h"
#include "picture_samples.h"
#include "storage/storage_fixture.h"

#include <gtest/gtest.h>

namespace tovrel::test {
namespace {

class PictureRequestsTest : public StorageTest {
  protected:
    void SetUp() override {
        const PictureImage colour = flat_picture(12, 8);
        // At 12x8 the radius is 8 / 3 + 1 = 3, and the far corner gives (36 + 16 - 9) / 8 = 5, so
        // the mask is not zero everywhere and the PNG below really carries transparency.
        const PictureImage mask = mask_picture(12, 8);
        put("chara.png", write_png(colour, &mask));
        put("bg.rct", write_rct(colour, {}));
        put("bg_.rc8", write_rc8(mask));
        put("odd.rct", write_rct(colour, {}));
        // The 5x5 companion differs in size from its 12x8 picture, which is what the size refusal
        // needs.
        put("odd_.rc8", write_rc8(mask_picture(5, 5)));
        put("deep.rct", write_rct(colour, {}));
        // This companion has the right size but is 24-bit, so only its depth can be refused.
        put("deep_.rct", write_rct(colour, {}));
        put("grey.rc8", write_rc8(mask));
        ASSERT_EQ(register_group(storage, "data", false), 0);
    }
    void put(const std::string& name, const std::vector<uint8_t>& bytes) {
        dir.write("data/" + name, std::string(bytes.begin(), bytes.end()));
    }
    // Built before SetUp writes any file, so lookups have to reach the group through storage at
    // call time.
    Pictures pictures{storage, boxes};
};

TEST_F(PictureRequestsTest, PicUnpack) {
    const struct {
        const char* name;
        bool page_is8bit;
        const char* message; // UTF-8, empty when drawn
        bool with_alpha;
    } cases[] = {
        {"bg", false, "", true},
        {"chara", false, "", true},
        {"odd", false, "", false}, // an X_ picture of another size is not used
        {"grey", true, "", false},
        {"bg", true, "pic_unpack : ファイル[bg.rct]を8bitページに転送しています", false},
        {"chara.png", true, "pic_unpack : ファイル[chara.png]を8bitページに転送しています", false},
        {"bg_", true, "", false},
        {"none", false, "pic_unpack : ファイル[none]が存在しません", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.page_is8bit ? " into 8 bits" : ""));
        UnpackPlan plan = plan_pic_unpack(pictures, c.name, c.page_is8bit);
        EXPECT_EQ(plan.message, sjis_text(c.message));
        // A plan holds either a picture or a message, never both and never neither.
        EXPECT_EQ(plan.picture != nullptr, plan.message.empty());
        EXPECT_EQ(plan.alpha != nullptr, c.with_alpha);
    }
}

TEST_F(PictureRequestsTest, PageCreateFile) {
    // A missing file still gives a usable 1x1 picture beside its message: 8-bit for this call,
    // 24-bit for the "none" call below.
    PageFromFile missing = picture_for_new_page(pictures, "page_create_file", "none_", true);
    EXPECT_EQ(missing.message, sjis_text("page_create_file : ファイル[none_]が存在しません"));
    EXPECT_EQ(missing.picture.width, 1);
    EXPECT_EQ(missing.picture.height, 1);
    EXPECT_TRUE(missing.picture.is8bit);
    EXPECT_FALSE(missing.alpha);
    EXPECT_FALSE(picture_for_new_page(pictures, "page_create_file", "none", false).picture.is8bit);

    PageFromFile chara = picture_for_new_page(pictures, "page_create_file_withalfa", "chara", true);
    EXPECT_EQ(chara.message, "");
    EXPECT_EQ(chara.picture.width, 12);
    ASSERT_TRUE(chara.alpha);
    EXPECT_TRUE(same_pixels(*chara.alpha, mask_picture(12, 8)));
    EXPECT_FALSE(picture_for_new_page(pictures, "page_create_file", "chara", false).alpha);

    PageFromFile odd = picture_for_new_page(pictures, "page_create_file_withalfa", "odd", true);
    // An unusable companion drops only the transparency, and its reason goes to alpha_message
    // rather than message.
    EXPECT_FALSE(odd.alpha);
    EXPECT_EQ(odd.alpha_message,
              sjis_text("page_set_antidata : ページの大きさをそろえる必要が有ります。"));
    PageFromFile deep = picture_for_new_page(pictures, "page_create_file_withalfa", "deep", true);
    EXPECT_FALSE(deep.alpha);
    EXPECT_EQ(deep.alpha_message,
              sjis_text("page_set_antidata : αデータのページは８ビットで無いといけません"));
}

TEST_F(PictureRequestsTest, PictureQueries) {
    // No chara_ file exists; the name is answered by the alpha inside chara.png.
    EXPECT_TRUE(picture_exists(pictures, "chara_"));
    EXPECT_FALSE(picture_exists(pictures, "bg__"));
    PictureLength w = picture_length(pictures, "bg", true);
    EXPECT_EQ(w.value, 12);
    // The flag picks the side: true gave the width 12, false gives the height 8.
    EXPECT_EQ(picture_length(pictures, "chara", false).value, 8);
    PictureLength none = picture_length(pictures, "nothing", false);
    EXPECT_FALSE(none.value);
    EXPECT_EQ(none.message, sjis_text("pic_len_x : ファイル[nothing]が存在しません"));
}

} // namespace
} // namespace tovrel::test
