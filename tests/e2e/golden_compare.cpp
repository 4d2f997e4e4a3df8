/*
 * Decides whether a screenshot matches its stored picture. The shot may first replace the golden
 * file; then both are decoded, their sizes must agree, and the pixels that differ visibly are
 * counted against a share of the picture. The first step that fails returns its own message, so a
 * mismatch in size is never counted as pixels.
 */
#include "golden_compare.h"

#include "rgb_png.h"

#include <cstdlib>

namespace tovrel::test {

namespace {

// Differences a renderer may make (antialiased edges) stay under this share.
constexpr double kMostDiffering = 0.002;
constexpr int kChannelSlack = 24;

// Counts a pixel once however many of its channels are off; a difference of 24 passes and 25
// counts. The bound comes from a alone, so b must be at least as large, which the caller's size
// check ensures.
size_t differing_pixels(const Rgb& a, const Rgb& b) {
    size_t n = 0;
    for (size_t i = 0; i + 2 < a.pixels.size(); i += 3) {
        for (size_t c = 0; c < 3; ++c) {
            if (std::abs(int(a.pixels[i + c]) - int(b.pixels[i + c])) > kChannelSlack) {
                ++n;
                break;
            }
        }
    }
    return n;
}

} // namespace

::testing::AssertionResult looks_like_golden(const std::filesystem::path& golden_dir,
                                             const std::filesystem::path& shot,
                                             const std::string& name) {
    std::filesystem::path golden = golden_dir / (name + ".png");
    // An update still goes through the comparison below, so an unreadable shot fails even then.
    if (const char* update = std::getenv("TOVREL_UPDATE_GOLDEN"); update && *update == '1') {
        std::filesystem::copy_file(shot, golden, std::filesystem::copy_options::overwrite_existing);
    }
    Rgb actual, expected;
    if (!read_rgb_png(shot, actual)) {
        return ::testing::AssertionFailure() << "no screenshot " << shot;
    }
    if (!read_rgb_png(golden, expected)) {
        return ::testing::AssertionFailure() << "no golden picture " << golden;
    }
    if (actual.width != expected.width || actual.height != expected.height) {
        return ::testing::AssertionFailure()
               << shot << " is " << actual.width << "x" << actual.height << ", " << golden << " "
               << expected.width << "x" << expected.height;
    }
    size_t differing = differing_pixels(actual, expected);
    // For 320 x 160 the limit is 102.4 pixels: 102 differing pass and 103 fail.
    if (double(differing) > kMostDiffering * double(actual.width) * double(actual.height)) {
        return ::testing::AssertionFailure()
               << differing << " pixels differ from " << golden << "; the screenshot is " << shot;
    }
    return ::testing::AssertionSuccess();
}

} // namespace tovrel::test
