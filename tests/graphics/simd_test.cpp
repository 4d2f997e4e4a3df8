// Every vector form of the row kernels gives the bytes of the scalar reference.
#include "graphics/raster_kernels.h"
#include "graphics/row_kernels.h"
#include "platform/headless/headless_platform.h"
#include "platform/message_boxes.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace tovrel {
namespace {

// SSE2 goes in without a test of the processor, since every x86-64 processor has it. The wider
// forms are added only when the processor reports them, because calling one without support would
// stop the run with an illegal instruction.
std::vector<const RowKernels*> vector_forms() {
    std::vector<const RowKernels*> forms = {&kSse2RowKernels};
    if (cpu_has_ssse3()) {
        forms.push_back(&kSsse3RowKernels);
    }
    if (cpu_has_avx2()) {
        forms.push_back(&kAvx2RowKernels);
    }
    return forms;
}

// Random bytes where runs of 0, 1, 254 and 255 are common, as in real masks.
std::vector<uint8_t> random_bytes(std::mt19937& rng, size_t n, bool runs) {
    // The 64 bytes beyond n are slack. The row tests for blends, adds, merges and fills compare
    // whole vectors, so a kernel that changes bytes past its length within the slack fails the
    // comparison.
    std::vector<uint8_t> v(n + 64);
    for (size_t i = 0; i < v.size();) {
        uint8_t value = static_cast<uint8_t>(rng());
        size_t run = 1;
        // About half the draws become runs of 1 to 70 equal edge values. A run of 63 or more holds
        // a full aligned block of 32 bytes wherever it starts, so shortcuts for uniform blocks get
        // exercised as well as mixed blocks.
        if (runs && rng() % 2) {
            const uint8_t edges[] = {0, 1, 2, 253, 254, 255};
            value = edges[rng() % 6];
            run = 1 + rng() % 70;
        }
        for (size_t k = 0; k < run && i < v.size(); ++k) {
            v[i++] = value;
        }
    }
    return v;
}

// Lengths sit just below, at and just above multiples of 16 and 32, so full vectors, leftover
// tails and rows shorter than one vector all occur. Length 0 checks that nothing is written.
const size_t kLengths[] = {0, 1, 2, 15, 16, 17, 31, 32, 33, 47, 63, 64, 95, 96, 97, 250, 1000};

TEST(RowKernels, BlendAddAndMergeMatchTheReferenceForEveryT) {
    std::mt19937 rng(1);
    for (const RowKernels* form : vector_forms()) {
        for (int t = 0; t <= 255; ++t) {
            // The length cycles with t instead of being a loop of its own, which keeps the test
            // quick. For t = 20 the entry is 20 % 17 = 3, so 15 pixels or 45 bytes.
            size_t n = kLengths[size_t(t) % std::size(kLengths)] * 3;
            std::vector<uint8_t> d = random_bytes(rng, n, false), s = random_bytes(rng, n, true);
            std::vector<uint8_t> want = d, got = d;
            // The destination is also passed as the first input, so this covers blending in place,
            // where a kernel must read each byte before it overwrites it.
            kScalarRowKernels.blend(want.data(), want.data(), s.data(), n, t);
            form->blend(got.data(), got.data(), s.data(), n, t);
            ASSERT_EQ(got, want) << form->name << " blend t " << t << " n " << n;

            // Both buffers go back to the same start, so a kernel is judged on its own output and
            // not on what the previous one left.
            want = d;
            got = d;
            kScalarRowKernels.add(want.data(), s.data(), n, t);
            form->add(got.data(), s.data(), n, t);
            ASSERT_EQ(got, want) << form->name << " add k " << t << " n " << n;

            want = d;
            got = d;
            kScalarRowKernels.alpha_merge(want.data(), s.data(), n);
            form->alpha_merge(got.data(), s.data(), n);
            ASSERT_EQ(got, want) << form->name << " alpha_merge n " << n;
        }
    }
}

TEST(RowKernels, PerPixelTransparencyMatchesTheReferenceForEveryT) {
    std::mt19937 rng(2);
    for (const RowKernels* form : vector_forms()) {
        for (int t = 0; t <= 254; ++t) {
            // Here n counts pixels: colour rows hold 3 * n bytes and the alpha row n. For t = 20
            // this gives 15 + 2 * 32 = 79 pixels, 237 colour bytes.
            size_t n = kLengths[size_t(t) % std::size(kLengths)] + size_t(t % 3) * 32;
            std::vector<uint8_t> d = random_bytes(rng, 3 * n, false);
            std::vector<uint8_t> s = random_bytes(rng, 3 * n, false);
            std::vector<uint8_t> a = random_bytes(rng, n, true);
            std::vector<uint8_t> want = d, got = d;
            kScalarRowKernels.alpha_blend(want.data(), s.data(), a.data(), n, t);
            form->alpha_blend(got.data(), s.data(), a.data(), n, t);
            ASSERT_EQ(got, want) << form->name << " alpha_blend t " << t << " n " << n;

            uint32_t colour = rng() & 0xFFFFFF;
            want = d;
            got = d;
            kScalarRowKernels.mask_fill(want.data(), a.data(), n, colour);
            form->mask_fill(got.data(), a.data(), n, colour);
            ASSERT_EQ(got, want) << form->name << " mask_fill n " << n;

            want = d;
            got = d;
            // The fill's weight runs one ahead of t, so the loop covers 1 to 255. The top weight,
            // 256, has its own check after the loop.
            kScalarRowKernels.blend_fill(want.data(), n, colour, t + 1);
            form->blend_fill(got.data(), n, colour, t + 1);
            ASSERT_EQ(got, want) << form->name << " blend_fill b " << t + 1 << " n " << n;
        }
        std::vector<uint8_t> d = random_bytes(rng, 300, false), want = d, got = d;
        kScalarRowKernels.blend_fill(want.data(), 100, 0xABCDEF, 256);
        form->blend_fill(got.data(), 100, 0xABCDEF, 256);
        ASSERT_EQ(got, want) << form->name << " blend_fill b 256";
    }
}

TEST(RowKernels, TheScalersHorizontalPassMatchesTheReference) {
    std::mt19937 rng(4);
    for (const RowKernels* form : vector_forms()) {
        for (size_t columns : kLengths) {
            std::vector<uint8_t> row = random_bytes(rng, 3 * 64, false);
            std::vector<int32_t> offset(columns);
            std::vector<uint32_t> weight(columns);
            for (size_t k = 0; k < columns; ++k) {
                // Offsets are in bytes and stop at pixel 62 of 64, so the pixel to the right,
                // which interpolation also needs, still lies in the row: 62 * 3 = 186, and the
                // neighbour ends at byte 191.
                offset[k] = int32_t(rng() % 63) * 3;
                // Every eighth column gets weight 0 and the column four after it 16383, the two
                // ends of the range. The others are random.
                uint32_t c = k % 4 == 0 ? (k % 8 == 0 ? 0 : 16383) : rng() % 16384;
                // Two weights share one word, c in the high half and the rest in the low half, and
                // sum to 16384. With c = 16383 the word is 0x3FFF0001.
                weight[k] = c << 16 | (16384 - c);
            }
            // One spare byte follows the last pixel and is dropped before the comparison, so a
            // kernel may write that byte with any value.
            std::vector<uint8_t> want(3 * columns + 1), got(3 * columns + 1);
            kScalarRowKernels.bilinear_row(want.data(), row.data(), offset.data(), weight.data(),
                                           columns);
            form->bilinear_row(got.data(), row.data(), offset.data(), weight.data(), columns);
            want.pop_back();
            got.pop_back();
            ASSERT_EQ(got, want) << form->name << " columns " << columns;
        }
    }
}

class RectKernels : public ::testing::Test {
  protected:
    std::unique_ptr<Page> random_page(int32_t w, int32_t h, bool is8bit, bool runs) {
        std::unique_ptr<Page> p = allocate_page(boxes, w, h, is8bit, true);
        std::vector<uint8_t> bytes = random_bytes(rng, size_t(p->stride) * h, runs);
        // Exactly stride * h bytes are copied, row padding included. The slack that random_bytes
        // adds must be left out or the copy would run past the page.
        std::copy(bytes.begin(), bytes.end() - 64, p->pixels.get());
        for (uint8_t& b : p->palette) {
            b = static_cast<uint8_t>(rng());
        }
        return p;
    }
    // Padding is part of the result, so a write beyond the end of a row shows up as a difference
    // too.
    static std::vector<uint8_t> bytes(const Page& p) {
        return {p.pixels.get(), p.pixels.get() + size_t(p.stride) * p.height};
    }

    HeadlessPlatform platform{nullptr};
    // Members are built in the order they are declared, so the platform must stay above the boxes
    // that refer to it.
    MessageBoxes boxes{platform};
    std::mt19937 rng{3};
};

TEST_F(RectKernels, RectanglesOnRandomPagesMatchTheReference) {
    for (const RowKernels* form : vector_forms()) {
        for (int round = 0; round < 40; ++round) {
            int t = int(rng() % 256);
            bool src8 = round % 4 == 3;
            auto src = random_page(70, 9, src8, false);
            auto alpha = random_page(70, 9, true, true);
            auto dst = random_page(64, 11, false, false);
            auto dst_alpha = random_page(64, 11, true, false);
            // The rectangle always fits its source: at most 9 + 59 = 68 of 70 columns and 2 + 6 =
            // 8 of 9 rows. At the destination the limits are 3 + 59 = 62 of 64 and 4 + 6 = 10 of
            // 11.
            Rect s{int32_t(rng() % 10), int32_t(rng() % 3), 40 + int32_t(rng() % 20), 6};
            int32_t dx = int32_t(rng() % 4), dy = int32_t(rng() % 5);
            auto want = random_page(64, 11, false, false);
            auto want_alpha = random_page(64, 11, true, false);
            // Each run first copies the same destination pages over its outputs, then chains the
            // operations. A difference made by an early step stays visible unless a later step
            // covers it.
            auto run = [&](const RowKernels& k, Page& out, Page& out_alpha) {
                std::copy_n(dst->pixels.get(), size_t(dst->stride) * dst->height, out.pixels.get());
                std::copy_n(dst_alpha->pixels.get(), size_t(dst_alpha->stride) * dst_alpha->height,
                            out_alpha.pixels.get());
                blend_rect(k, *src, s, out, dx, dy, t);
                // The remainder keeps t within 0 to 254, the range the row test uses for
                // alpha_blend.
                alpha_copy_rect(k, *src, *alpha, s, out, &out_alpha, dx, dy, t % 255);
                mask_fill(k, *alpha, s, out, &out_alpha, dx, dy, 0x123456u * uint32_t(t));
                blend_fill_rect(k, out, {dx, dy, s.width, s.height}, 0x654321, t);
                // Adding is left out for the 8-bit sources, which are used in every fourth round.
                if (!src8) {
                    add_rect(k, *src, s, out, dx, dy, t);
                }
            };
            auto got = random_page(64, 11, false, false);
            auto got_alpha = random_page(64, 11, true, false);
            run(kScalarRowKernels, *want, *want_alpha);
            run(*form, *got, *got_alpha);
            ASSERT_EQ(bytes(*got), bytes(*want)) << form->name << " round " << round;
            ASSERT_EQ(bytes(*got_alpha), bytes(*want_alpha)) << form->name << " round " << round;
        }
    }
}

TEST(RowKernels, TheBestFormIsTheWidestTheProcessorHas) {
    // The widest set is asked for first, since a processor with AVX2 also has the narrower ones.
    // Addresses are compared, so the choice must return the shared table itself and not a copy.
    const RowKernels* want = cpu_has_avx2()    ? &kAvx2RowKernels
                             : cpu_has_ssse3() ? &kSsse3RowKernels
                                               : &kSse2RowKernels;
    EXPECT_EQ(&best_row_kernels(), want);
}

} // namespace
} // namespace tovrel
