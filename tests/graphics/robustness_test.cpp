// Random arguments for every raster call: no access outside a page (the
// sanitizer build checks that), pages keep their sizes and the padding bytes
// after each row stay as they were.
#include "graphics_fixture.h"

#include <random>

namespace tovrel::test {
namespace {

using RandomCalls = GraphicsTest;

TEST_F(RandomCalls, StayInsideEveryPage) {
    std::mt19937 rng(11);
    // Entries run from -20 to 279, past both ends of a byte; k = 227 gives 8399 % 300 - 20 = 279.
    Arg table = global_array(0x7100, 256, [](int k) { return (k * 37) % 300 - 20; });
    std::vector<int32_t> pages = {page(7, 5),
                                  page(5, 7, true),
                                  call("page_create_withalfa", {6, 6}),
                                  call("page_create_withalfa", {9, 3, 0}),
                                  page(1, 1),
                                  page(13, 2)};
    // Bytes between a row's last pixel and its stride belong to no pixel, so a changed one means a
    // call wrote past the row's end.
    auto padding = [&]() {
        std::vector<uint8_t> out;
        for (int32_t h : pages) {
            Page& p = at(h);
            size_t used = size_t(p.width) * p.bytes_per_pixel();
            for (int32_t y = 0; y < p.height; ++y) {
                out.insert(out.end(), p.row(y) + used, p.row(y) + p.stride);
            }
        }
        return out;
    };
    std::vector<uint8_t> padding_before = padding();
    auto any_page = [&]() -> Arg { return pages[rng() % pages.size()]; };
    // A quarter of the values lie within 2 of an int32_t limit, where adding a width or offset
    // would overflow; the rest run from -10 to 19, across the edges of pages at most 13 wide.
    auto coord = [&]() -> Arg {
        switch (rng() % 8) {
        case 0:
            return INT32_MIN + int32_t(rng() % 3);
        case 1:
            return INT32_MAX - int32_t(rng() % 3);
        default:
            return int32_t(rng() % 30) - 10;
        }
    };
    const char* copies[] = {"grp_copy",        "grp_swap",       "grp_extcopy",
                            "grp_mulcopy",     "grp_revmulcopy", "grp_modcopy",
                            "grp_modify_copy", "make_mosaic",    "grp_alfa_tabled_copy"};
    const char* fills[] = {"grp_boxfill", "grp_extboxfill", "grp_mulboxfill",
                           "grp_reverse", "grp_sepia",      "grp_point_set"};
    for (int round = 0; round < 600; ++round) {
        std::vector<Arg> args;
        if (rng() % 2) {
            // Source and destination are drawn independently, so a page may be copied onto itself
            // or onto one of another depth.
            args = {any_page(), coord(), coord(), coord(), coord(), any_page(), coord(), coord()};
            const char* name = copies[rng() % std::size(copies)];
            if (std::string(name) == "grp_alfa_tabled_copy") {
                args.push_back(any_page());
                args.push_back(table);
            } else if (std::string(name) == "grp_modify_copy") {
                args.push_back(coord());
                args.push_back(coord());
                // The extremes reach the rotation and scale arithmetic: an angle of 1e30, negative
                // scales and scales near zero.
                const double angles[] = {0.0, 90.0, 45.0, -30.0, 360.0, 1e30};
                const double scales[] = {1.0, 2.0, 0.5, -1.5, 0.001, 1e-30};
                args.push_back(angles[rng() % 6]);
                args.push_back(scales[rng() % 6]);
                args.push_back(scales[rng() % 6]);
            } else {
                args.push_back(coord());
                args.push_back(coord());
            }
            call(name, args);
        } else {
            // The fill calls share one list of eight arguments, the sixth any 32-bit value and the
            // last two from -20 to 279.
            args = {any_page(),
                    coord(),
                    coord(),
                    coord(),
                    coord(),
                    int32_t(rng()),
                    int32_t(rng() % 300) - 20,
                    int32_t(rng() % 300) - 20};
            call(fills[rng() % std::size(fills)], args);
        }
    }
    // The snapshot from before the calls is compared once, after 600 rounds; the fixed seed lets a
    // failure repeat with the same calls.
    EXPECT_EQ(padding(), padding_before);
    EXPECT_EQ(at(pages[0]).width, 7);
    EXPECT_EQ(at(pages[3]).height, 3);
}

} // namespace
} // namespace tovrel::test
