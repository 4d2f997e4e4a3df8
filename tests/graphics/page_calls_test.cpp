/*
 * Exercises the page system calls as a script would make them and checks the result, the page
 * registry and the exact report text. Each call is assembled into a small script and run on the
 * fixture's machine; the test then looks at the pages in the shared graphics state. Reports and
 * invalidated rectangles pile up in lists during a test, so tests that count them clear the lists
 * first or count from the start. The later tests follow the ownership of alpha pages and the
 * switching of the front page.
 */
#include "graphics/front_page.h"
#include "graphics_fixture.h"

#include <map>

namespace tovrel::test {
namespace {

using PageCalls = GraphicsTest;

TEST_F(PageCalls, ASizeBelowOneIsReportedAndClampedToOne) {
    // The bad dimension alone is raised, 0 by 5 becoming 1 by 5, and a usable page is still
    // returned after the report.
    int32_t p = call("page_create", {0, 5});
    EXPECT_EQ(reports,
              std::vector<std::string>{"page_create : 大きさが０以下のページは作成できません"});
    ASSERT_TRUE(is_page(g.pages, p));
    EXPECT_EQ(at(p).width, 1);
    EXPECT_EQ(at(p).height, 5);
    EXPECT_FALSE(at(p).is8bit);
    EXPECT_FALSE(at(p).persistent);
}

TEST_F(PageCalls, ColourZeroMakesAnEightBitPageThatReadsBlack) {
    // A third argument of 0 selects 8 bits, while the 1 used below leaves the page at 24. Pixel
    // (639, 479) is the far corner, so the last row and column are readable too.
    int32_t p = call("page_create", {640, 480, 0});
    EXPECT_TRUE(at(p).is8bit);
    EXPECT_EQ(call("grp_point_get", {p, 639, 479}), 0);
    EXPECT_EQ(call("grp_point_get", {p, 0, 0}), 0);
    EXPECT_FALSE(at(call("page_create", {4, 4, 1})).is8bit);
}

TEST_F(PageCalls, WithAlphaAttachesAnOwnedOpaqueAlphaPage) {
    // Two pages are created from the one bad size, yet it is reported once and both come out 1 by
    // 3.
    int32_t p = call("page_create_withalfa", {-1, 3});
    EXPECT_EQ(reports, std::vector<std::string>{
                           "page_create_withalfa : 大きさが０以下のページは作成できません"});
    int32_t a = call("get_alfapage", {p});
    ASSERT_TRUE(is_page(g.pages, a));
    EXPECT_TRUE(at(a).is8bit);
    EXPECT_TRUE(at(p).owns_alpha);
    EXPECT_EQ(at(a).width, 1);
    EXPECT_EQ(at(a).height, 3);
    // Releasing the page must take its owned alpha page along, or that page would stay in the
    // registry with no user.
    call("page_release", {p});
    EXPECT_FALSE(is_page(g.pages, p));
    EXPECT_FALSE(is_page(g.pages, a));
}

TEST_F(PageCalls, PointsAreStoredBlueGreenRedAndReadBackAsColourValues) {
    int32_t p = call("page_create", {4, 4});
    // A colour value keeps red in its low byte, so 255 is pure red and lands in the third byte of
    // the pixel. In 0x123456 the blue part is 0x12, which is stored first.
    call("grp_point_set", {p, 1, 2, 255});
    EXPECT_EQ(pixel(p, 1, 2), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(call("grp_point_get", {p, 1, 2}), 255);
    call("grp_point_set", {p, 0, 0, 0x123456});
    EXPECT_EQ(pixel(p, 0, 0), (std::vector<int>{0x12, 0x34, 0x56}));
    EXPECT_EQ(call("grp_point_get", {p, 0, 0}), 0x123456);
    ASSERT_EQ(invalidated.size(), 2u);
    EXPECT_EQ(invalidated[0].r, (Rect{1, 2, 1, 1}));

    int32_t q = call("page_create", {4, 4, 0});
    // An 8-bit page stores the low byte of the value: 0x1FF80 becomes index 0x80. Reading goes
    // through the grey table, so the index comes back as 0x808080.
    call("grp_point_set", {q, 3, 3, 0x1FF80});
    EXPECT_EQ(pixel(q, 3, 3), std::vector<int>{0x80});
    EXPECT_EQ(call("grp_point_get", {q, 3, 3}), 0x808080);
}

TEST_F(PageCalls, PointsOutsideThePageAreIgnoredSilently) {
    int32_t p = call("page_create", {4, 4});
    std::vector<uint8_t> before = bytes_of(p);
    const int points[][2] = {{4, 0}, {0, 4}, {-1, 0}, {0, -1}};
    for (auto [x, y] : points) {
        // The result for an outside point is -1 and not 0, since 0 is what a black pixel gives.
        EXPECT_EQ(call("grp_point_get", {p, x, y}), -1);
        call("grp_point_set", {p, x, y, 0xFFFFFF});
    }
    EXPECT_EQ(bytes_of(p), before);
    EXPECT_TRUE(reports.empty());
    EXPECT_TRUE(invalidated.empty());
}

TEST_F(PageCalls, EveryCallRejectsHandlesThatAreNoLivePage) {
    int32_t stale = call("page_create", {2, 2});
    call("page_release", {stale});
    struct Case {
        const char* name;
        std::vector<Arg> args;
        const char* message;
    } cases[] = {
        {"page_release", {stale}, "page_release : ページが存在しません"},
        {"page_drawmode", {1, 1}, "page_drawmode : ページが存在しません"},
        {"page_len_x", {stale}, "page_len_x : ページが存在しません"},
        {"page_len_y", {0}, "page_len_y : ページが存在しません"},
        {"grp_point_get", {stale, 0, 0}, "grp_point_get : ページが存在しません"},
        {"grp_point_set", {stale, 0, 0, 0}, "grp_point_set : ページが存在しません"},
        {"get_alfapage", {stale}, "get_alfapage : 指定ページが存在しません"},
        {"page_set_antidata", {stale, stale}, "set_antidata : 設定の親ページが存在しません"},
    };
    for (const Case& c : cases) {
        reports.clear();
        EXPECT_EQ(call(c.name, c.args), 0) << c.name;
        EXPECT_EQ(reports, std::vector<std::string>{c.message}) << c.name;
    }
    reports.clear();
    // Asking whether a page exists is the one use of a dead handle here that must stay silent.
    EXPECT_EQ(call("is_page_exist", {stale}), 0);
    EXPECT_EQ(call("is_page_exist", {call("page_create", {1, 1})}), 1);
    EXPECT_TRUE(reports.empty());
}

TEST_F(PageCalls, LengthsAndColourValues) {
    int32_t p = call("page_create", {7, 9});
    EXPECT_EQ(call("page_len_x", {p}), 7);
    EXPECT_EQ(call("page_len_y", {p}), 9);
    // Each component is cut to its low byte before packing: 0x112, 0x234 and 0x356 become 0x12,
    // 0x34 and 0x56, with the first in the lowest byte.
    EXPECT_EQ(call("grp_rgb", {0x112, 0x234, 0x356}), 0x563412);
}

TEST_F(PageCalls, ReleaseKeepsPagesThatASpriteShowsOrThatArePersistent) {
    int32_t shown = call("page_create", {2, 2});
    // The hook captures the local handle by reference, so it must not be called after this test
    // body ends. It is cleared below to show that the same release then succeeds.
    g.hooks.page_shown_by_sprite = [&](Graphics&, int32_t page) { return page == shown; };
    call("page_release", {shown});
    EXPECT_EQ(reports, std::vector<std::string>{
                           "page_release : 指定されたページはスプライトに参照されています"});
    EXPECT_TRUE(is_page(g.pages, shown));
    g.hooks.page_shown_by_sprite = nullptr;
    call("page_release", {shown});
    EXPECT_FALSE(is_page(g.pages, shown));

    reports.clear();
    int32_t kept = call("page_create", {2, 2});
    make_pages_persistent(g.pages);
    // Unlike the sprite case, a persistent page is kept without any report.
    call("page_release", {kept});
    EXPECT_TRUE(is_page(g.pages, kept));
    EXPECT_TRUE(reports.empty());
}

TEST_F(PageCalls, DrawModeChangesOnlyTwentyFourBitPages) {
    int32_t p = call("page_create", {3, 2});
    call("page_drawmode", {p, 1});
    EXPECT_EQ(at(p).drawmode, 1);
    ASSERT_EQ(invalidated.size(), 1u);
    EXPECT_EQ(invalidated[0].r, (Rect{0, 0, 3, 2}));
    // Setting the mode it already has must not cause another redraw, so the count stays at 1.
    call("page_drawmode", {p, 1});
    EXPECT_EQ(invalidated.size(), 1u);
    int32_t q = call("page_create", {3, 2, 0});
    call("page_drawmode", {q, 1});
    EXPECT_EQ(reports, std::vector<std::string>{"page_drawmode : ８ビットページは変更できません"});
    EXPECT_EQ(at(q).drawmode, 0);
}

TEST_F(PageCalls, SetAntidataChecksInOrderAndChangesNothingOnRefusal) {
    int32_t p = call("page_create", {4, 4});
    int32_t deep = call("page_create", {4, 4});
    int32_t narrow = call("page_create", {3, 4, 0});
    int32_t short_ = call("page_create", {4, 3, 0});
    struct Case {
        int32_t alpha;
        const char* message;
    } cases[] = {
        {0, "set_antidata : αページが存在しません"},
        {deep, "page_set_antidata : αデータのページは８ビットで無いといけません"},
        {narrow, "page_set_antidata : ページの大きさをそろえる必要が有ります。"},
        {short_, "page_set_antidata : ページの大きさをそろえる必要が有ります。"},
    };
    for (const Case& c : cases) {
        reports.clear();
        call("page_set_antidata", {p, c.alpha});
        EXPECT_EQ(reports, std::vector<std::string>{c.message});
        EXPECT_EQ(at(p).alpha, 0);
    }
}

TEST_F(PageCalls, ABorrowedAlphaPageReplacesAnOwnedOneAndOutlivesItsUser) {
    int32_t p = call("page_create_withalfa", {4, 4});
    int32_t owned = at(p).alpha;
    int32_t borrowed = call("page_create", {4, 4, 0});
    call("page_set_antidata", {p, borrowed});
    // Replacing an owned alpha page frees it at once. The new one is borrowed, so releasing its
    // user later leaves it alive.
    EXPECT_FALSE(is_page(g.pages, owned));
    EXPECT_EQ(call("get_alfapage", {p}), borrowed);
    EXPECT_FALSE(at(p).owns_alpha);
    call("page_release", {p});
    EXPECT_TRUE(is_page(g.pages, borrowed));
    EXPECT_TRUE(reports.empty());
}

TEST_F(PageCalls, ReattachingTheOwnedAlphaPageKeepsItAlive) {
    int32_t p = call("page_create_withalfa", {4, 4});
    int32_t owned = at(p).alpha;
    // The old and the new alpha page are the same here, so freeing the old one first would leave a
    // dead handle attached. The page does give up ownership.
    call("page_set_antidata", {p, owned});
    EXPECT_TRUE(is_page(g.pages, owned));
    EXPECT_EQ(at(p).alpha, owned);
    EXPECT_FALSE(at(p).owns_alpha);
}

TEST_F(PageCalls, GetAlfapageOfASpriteGivesItsSourcesAlphaPage) {
    int32_t p = call("page_create_withalfa", {2, 2});
    // The hook turns a sprite handle into its source page: 77 gives a real page, 78 gives a handle
    // with no page behind it, and other values are not sprites.
    g.hooks.sprite_source = [&](Graphics&, int32_t v) -> std::optional<int32_t> {
        if (v == 77) {
            return p;
        }
        if (v == 78) {
            return 5;
        }
        return std::nullopt;
    };
    EXPECT_EQ(call("get_alfapage", {77}), at(p).alpha);
    // A live page without alpha gives 0 silently; the same 0 for sprite 78 comes with a report.
    EXPECT_EQ(call("get_alfapage", {call("page_create", {1, 1})}), 0);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(call("get_alfapage", {78}), 0);
    EXPECT_EQ(reports, std::vector<std::string>{"get_alfapage : 指定ページが存在しません"});
}

TEST_F(PageCalls, FrontBufferSwitchGivesThePreviousPageAndInvalidatesTheNew) {
    int32_t front = create_shell_front_page(g, 8, 6);
    EXPECT_TRUE(at(front).persistent);
    EXPECT_EQ(call("get_frontbuffer", {}), front);
    int32_t p = call("page_create", {3, 3});
    // Drops whatever was recorded during setup, so that the count below covers the switch alone.
    invalidated.clear();
    EXPECT_EQ(call("set_frontbuffer", {p}), front);
    EXPECT_EQ(g.front_page, p);
    ASSERT_EQ(invalidated.size(), 1u);
    EXPECT_EQ(invalidated[0].page, p);
    EXPECT_EQ(invalidated[0].r, (Rect{0, 0, 3, 3}));

    // A failed switch also returns the current front page, so the result alone does not tell a
    // script whether it worked.
    EXPECT_EQ(call("set_frontbuffer", {12345}), p);
    EXPECT_EQ(reports, std::vector<std::string>{"set_frontbuffer : ページが存在しません"});
    EXPECT_EQ(g.front_page, p);
    restore_shell_front_page(g);
    EXPECT_EQ(g.front_page, front);
}

} // namespace
} // namespace tovrel::test
