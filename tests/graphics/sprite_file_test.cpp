/*
 * Checks sprites made from picture files, along with pasting, scale sequences and the scene reset.
 * A table of names stands behind the load hook, so a load creates a page of the listed size and
 * depth without touching the disk. A picture such as girl.png is paired with girl_, whose 8-bit
 * page becomes the alpha page of the first. The tests call script functions by name, then look at
 * the sprite, the number of pages and the collected reports.
 */
#include "scene_fixture.h"

#include <map>
#include <string>

namespace tovrel::test {
namespace {

// Pictures by name: size and depth of the page a load makes.
class SpriteFiles : public SceneTest {
  protected:
    struct Picture {
        int32_t w, h;
        bool is8bit;
    };
    void SetUp() override {
        SceneTest::SetUp();
        // The hook is set after the base SetUp, which installs the scene hooks, so this one stays
        // in force. It returns 0 for an unknown name, which the caller takes as a missing file.
        g.hooks.load_picture = [this](Graphics& gr, std::string_view name) -> int32_t {
            auto it = pictures.find(std::string(name));
            if (it == pictures.end()) {
                return 0;
            }
            return create_page(gr.pages, gr.boxes, it->second.w, it->second.h, it->second.is8bit,
                               false, true);
        };
    }
    // Each pair sets up one case: girl_ fits, tree.png has no partner, wide_ is one pixel too wide
    // and deep_ is not 8-bit.
    std::map<std::string, Picture> pictures{
        {"girl.png", {40, 30, false}}, {"girl_", {40, 30, true}}, {"tree.png", {20, 20, false}},
        {"wide.png", {20, 20, false}}, {"wide_", {21, 20, true}}, {"deep.png", {20, 20, false}},
        {"deep_", {20, 20, false}}};
};

TEST_F(SpriteFiles, TheSpriteOwnsItsPageAndTheTransparencyPicture) {
    size_t pages_before = g.pages.table.size();
    int32_t s = call("sprite_create_file", {"girl.png"});
    ASSERT_NE(s, 0);
    EXPECT_TRUE(sprite(s).owns_source);
    const Page& source = at(sprite(s).source);
    EXPECT_EQ(source.width, 40);
    ASSERT_NE(source.alpha, 0);
    // Two pages are added, the picture and its alpha page. Releasing the sprite must free both, as
    // nothing else owns them.
    EXPECT_EQ(g.pages.table.size(), pages_before + 2);
    call("sprite_release", {s});
    EXPECT_EQ(g.pages.table.size(), pages_before);
    EXPECT_TRUE(reports.empty());
}

TEST_F(SpriteFiles, RotatingFormsGetAnOpaqueAlphaPage) {
    int32_t s = call("sprite_create_file_rotate", {"tree.png", 0, 0, 10, 10});
    ASSERT_NE(s, 0);
    EXPECT_TRUE(sprite(s).transformed);
    EXPECT_EQ(sprite(s).width, 10);
    const Page& alpha = at(at(sprite(s).source).alpha);
    EXPECT_TRUE(alpha.is8bit);
    // Alpha pages store transparency, so 0 means opaque.
    EXPECT_EQ(alpha.row(5)[5], 0);
}

TEST_F(SpriteFiles, ATransparencyPictureThatDoesNotFitRefusesTheSprite) {
    size_t pages_before = g.pages.table.size();
    EXPECT_EQ(call("sprite_create_file", {"wide.png"}), 0);
    EXPECT_EQ(call("sprite_create_file", {"deep.png"}), 0);
    // A refused sprite must leave no page behind, although both pictures had been loaded by then.
    EXPECT_EQ(g.pages.table.size(), pages_before);
    EXPECT_EQ(reports, (std::vector<std::string>{
                           "sprite_create_file : ページの大きさをそろえる必要が有ります。",
                           "sprite_create_file : ファイル[deep_]は8ビットでは有りません"}));
}

TEST_F(SpriteFiles, AMissingPictureIsReportedAndShownAsOnePixel) {
    // The missing file alone does not refuse the sprite; the unknown target page 4242 does, hence
    // two reports from this call. Without it the next call succeeds with a one-pixel sprite.
    int32_t s = call("sprite_create_file", {"none.png", 0, 0, 5, 5, 4242});
    EXPECT_EQ(s, 0);
    s = call("sprite_create_file", {"none.png"});
    ASSERT_NE(s, 0);
    EXPECT_EQ(sprite(s).width, 1);
    EXPECT_EQ(reports,
              (std::vector<std::string>{"sprite_create_file : ファイル[none.png]が存在しません",
                                        "sprite_create : 転送先ページが存在しません",
                                        "sprite_create_file : ファイル[none.png]が存在しません"}));
}

TEST_F(SpriteFiles, PasteDrawsOnceAtTheSpritesOwnPosition) {
    int32_t src = filled_page(10, 10, {9, 8, 7});
    int32_t s = call("sprite_create", {src});
    int32_t dst = page(50, 50);
    call("sprite_move", {s, 45, 5});
    invalidated.clear();
    call("sprite_paste", {s, dst, 0, 0});
    EXPECT_EQ(pixel(dst, 49, 5), (std::vector<int>{9, 8, 7}));
    EXPECT_EQ(pixel(dst, 44, 5), (std::vector<int>{0, 0, 0}));
    ASSERT_FALSE(invalidated.empty());
    EXPECT_EQ(invalidated.back().page, dst);
    // The 10-pixel-wide sprite at x = 45 is cut at the page edge, so only 5 columns are reported
    // as changed.
    EXPECT_EQ(invalidated.back().r, (Rect{45, 5, 5, 10}));
    call("sprite_paste", {s, 999});
    EXPECT_EQ(reports, std::vector<std::string>{"sprite_paste : 出力先ページが存在しません"});
}

TEST_F(SpriteFiles, ScaleSequencesMakeTheSpriteTransformed) {
    int32_t s = call("sprite_create", {filled_page(20, 20, {1, 1, 1})});
    call("sprite_move", {s, 100, 100});
    at_time(100);
    call("sprite_xmodify_set", {s, 3.0, 1000});
    EXPECT_TRUE(sprite(s).transformed);
    frame(100);
    // Half of the 1000 ms has passed, so the scale is half way from 1 to 3.
    frame(600);
    EXPECT_FLOAT_EQ(sprite(s).scale_x, 2.0f);
    frame(1100);
    EXPECT_FLOAT_EQ(sprite(s).scale_x, 3.0f);
    EXPECT_EQ(sprite(s).scale_x_seq.state, 0);
    // r = 14, a = 15, b = 43: one 100-pixel square.
    EXPECT_EQ(sprite(s).buffer_width, 100);
    call("sprite_ymodify_set", {s, 0.5});
    EXPECT_FLOAT_EQ(sprite(s).scale_y, 0.5f);
    EXPECT_EQ(sprite(s).buffer_stamp, 0);
}

TEST_F(SpriteFiles, ResetReturnsToTheInitialisedScene) {
    int32_t keep = call("sprite_create", {page(10, 10)});
    make_scene_persistent(g);
    // Pages are marked as well as sprites, since the kept sprite draws from one that must outlive
    // the reset.
    make_pages_persistent(g.pages);
    int32_t transient = call("sprite_create", {page(10, 10)});
    call("sprite_move", {keep, 5, 5, 100});
    call("sprite_push", {keep});
    call("draw_lock", {});
    // The reset has to undo a running move, a hide count and a redraw lock, and drop the sprite
    // made after the scene was marked.
    graphics_reset(g);
    EXPECT_EQ(call("is_sprite_exist", {transient}), 0);
    EXPECT_EQ(sprite(keep).hide_count, 0);
    EXPECT_EQ(sprite(keep).move_state, 0);
    EXPECT_EQ(g.scene.redraw_lock, 0);
    ASSERT_NE(find_grid(g, front), nullptr);
    // Unlike the reset, this removes persistent sprites too, and the grids with them.
    release_all_sprites(g);
    EXPECT_EQ(g.scene.top, nullptr);
    EXPECT_TRUE(g.scene.grids.empty());
}

} // namespace
} // namespace tovrel::test
