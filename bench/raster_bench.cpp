// The raster kernels and the bilinear scaler on 24-bit pages, beside memcpy of
// the same bytes, pixman's closest operation on the same 24-bit pixels and
// libswscale's bilinear scaling, all in the same run.
#include "graphics/graphics.h"
#include "graphics/raster_kernels.h"
#include "graphics/scaler.h"
#include "peer_ratio.h"
#include "platform/headless/headless_platform.h"
#include "platform/message_boxes.h"

#include <cstring>
#include <memory>
#include <pixman.h>
#include <random>

extern "C" {
#include <libswscale/swscale.h>
}

namespace {
using namespace tovrel;

// Members are built in declaration order and each later one takes the one before it as its
// constructor argument, so the three fields have to stay in this order.
struct Bench {
    HeadlessPlatform platform{nullptr};
    MessageBoxes boxes{platform};
    Graphics g{boxes};
};

// The function-local static is built at the first call and then shared by the benchmarks of this
// program. A setting changed on its Graphics, such as processor_count in scale_ours, therefore
// stays changed until something sets it again.
Bench& bench_state() {
    static Bench b;
    return b;
}

// The generator is seeded by the caller, so the same size and seed give the same bytes in each
// run, and a peer that asks for the same page works on equal pixels.
std::unique_ptr<Page> random_page(int32_t w, int32_t h, bool is8bit, uint32_t seed) {
    std::unique_ptr<Page> p = allocate_page(bench_state().boxes, w, h, is8bit, true);
    std::mt19937 rng(seed);
    // Fills whole rows, padding included, in steps of four bytes. The last step also writes four,
    // so stride times h must be a multiple of 4: a stride of 2400 and 600 rows give 1,440,000
    // bytes in 360,000 steps.
    for (size_t i = 0; i < size_t(p->stride) * h; i += 4) {
        uint32_t v = rng();
        std::memcpy(p->pixels.get() + i, &v, 4);
    }
    return p;
}

// The image wraps the page's own pixels without copying them, so the page must outlive it. Pixman
// takes the row stride in bytes and requires a multiple of 4.
pixman_image_t* pixman_of(Page& p) {
    return pixman_image_create_bits(p.is8bit ? PIXMAN_a8 : PIXMAN_r8g8b8, p.width, p.height,
                                    reinterpret_cast<uint32_t*>(p.pixels.get()),
                                    static_cast<int>(p.stride));
}

// Source, its alpha page and a destination of one size.
struct Pages {
    // The pages are declared before the images because the constructor wraps the pixels of pages
    // that must already exist.
    std::unique_ptr<Page> src, alpha, dst;
    pixman_image_t *psrc, *palpha, *pdst;
    // Three different seeds keep source, alpha and destination from holding the same random
    // sequence.
    Pages(int32_t w, int32_t h)
        : src(random_page(w, h, false, 1)), alpha(random_page(w, h, true, 2)),
          dst(random_page(w, h, false, 3)), psrc(pixman_of(*src)), palpha(pixman_of(*alpha)),
          pdst(pixman_of(*dst)) {}
    // This body runs before the unique_ptr members are destroyed, so each image is released while
    // its pixels still exist. Those members also make Pages non-copyable, which keeps an image
    // from being released twice.
    ~Pages() {
        pixman_image_unref(psrc);
        pixman_image_unref(palpha);
        pixman_image_unref(pdst);
    }
    Rect all() const { return {0, 0, src->width, src->height}; }
    size_t bytes() const { return size_t(src->stride) * src->height; }
};

// Credits one source page per iteration whatever the operation reads or writes, so the rates of
// the variants at one size compare directly. A fill that never reads the source is counted the
// same way as a copy.
void set_bytes(benchmark::State& state, const Pages& p) {
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(p.bytes()));
}

const RowKernels& kernels() {
    return *bench_state().g.kernels;
}

// Copies the pixel block in one call, row padding included, which works because source and
// destination have the same size and format. It is registered again beside each operation as a
// common yardstick, even where that operation does more than copy.
void memcpy_peer(benchmark::State& state, int32_t w, int32_t h) {
    Pages p(w, h);
    for (auto _ : state) {
        std::memcpy(p.dst->pixels.get(), p.src->pixels.get(), p.bytes());
        benchmark::ClobberMemory();
    }
    set_bytes(state, p);
}

// One loop serves the pixman variants: op picks the operator, and mask_kind picks which source and
// mask go with it.
void pixman_peer(benchmark::State& state, int32_t w, int32_t h, pixman_op_t op, int mask_kind) {
    Pages p(w, h);
    // Only the alpha of this colour matters when it serves as a mask. Channels are 16 bits wide,
    // so 0x9B00 of 0xFFFF lets about 61 percent of the source through.
    pixman_color_t grey = {0, 0, 0, 0x9B00};
    // The high bytes 0x12, 0x34 and 0x56 are the ones our fills pass as 0x563412, where 0x12 is
    // the lowest byte. The full alpha makes the colour opaque, so any blending comes from the
    // mask.
    pixman_color_t colour = {0x1200, 0x3400, 0x5600, 0xFFFF};
    pixman_image_t* solid_mask = pixman_image_create_solid_fill(&grey);
    pixman_image_t* solid_colour = pixman_image_create_solid_fill(&colour);
    // 0: source alone; 1: solid mask; 2: per-pixel mask; 3: solid colour through the
    // per-pixel mask; 4: solid colour through the solid mask; 5: solid colour alone.
    pixman_image_t* src = mask_kind >= 3 ? solid_colour : p.psrc;
    // Stays null for kinds 0 and 5, and pixman then applies the source unmasked.
    pixman_image_t* mask = nullptr;
    // Kind 4, for example, takes the solid colour as source above and the solid mask here, while
    // kind 3 pairs that colour with the alpha page.
    if (mask_kind == 1 || mask_kind == 4) {
        mask = solid_mask;
    } else if (mask_kind == 2 || mask_kind == 3) {
        mask = p.palpha;
    }
    for (auto _ : state) {
        // The destination is not refilled between iterations, so OVER and ADD go on from their own
        // last result. ADD clamps at 255, so repeated passes push channels with a nonzero source
        // up to that limit.
        pixman_image_composite32(op, src, mask, p.pdst, 0, 0, 0, 0, 0, 0, w, h);
        benchmark::ClobberMemory();
    }
    // The two solid images are created for every mask kind, so they are released here without a
    // test. The images of the pages belong to Pages.
    pixman_image_unref(solid_mask);
    pixman_image_unref(solid_colour);
    set_bytes(state, p);
}

// Builds the pages outside the timed loop and runs f on them once per iteration. F is a template
// parameter so that the closure is called directly, without the indirection of a std::function.
template <typename F> void ours(benchmark::State& state, int32_t w, int32_t h, F f) {
    Pages p(w, h);
    for (auto _ : state) {
        f(p);
        benchmark::ClobberMemory();
    }
    set_bytes(state, p);
}

// Unlike the blending operations, copy_rect and fill_rect take no kernel table, so these two cases
// have no narrow variant below.
void copy_ours(benchmark::State& s, int32_t w, int32_t h) {
    ours(s, w, h, [](Pages& p) { copy_rect(*p.src, p.all(), *p.dst, 0, 0); });
}
void blend_ours(benchmark::State& s, int32_t w, int32_t h) {
    ours(s, w, h, [](Pages& p) { blend_rect(kernels(), *p.src, p.all(), *p.dst, 0, 0, 100); });
}
void alpha_copy_ours(benchmark::State& s, int32_t w, int32_t h) {
    ours(s, w, h, [](Pages& p) {
        alpha_copy_rect(kernels(), *p.src, *p.alpha, p.all(), *p.dst, nullptr, 0, 0, 0);
    });
}
void add_ours(benchmark::State& s, int32_t w, int32_t h) {
    ours(s, w, h, [](Pages& p) { add_rect(kernels(), *p.src, p.all(), *p.dst, 0, 0, 0); });
}
// Reads the alpha page and writes the destination. The source page is built but unused, and serves
// only for the byte count.
void mask_fill_ours(benchmark::State& s, int32_t w, int32_t h) {
    ours(s, w, h, [](Pages& p) {
        mask_fill(kernels(), *p.alpha, p.all(), *p.dst, nullptr, 0, 0, 0x563412);
    });
}
void fill_ours(benchmark::State& s, int32_t w, int32_t h) {
    ours(s, w, h, [](Pages& p) { fill_rect(*p.dst, p.all(), 0x563412); });
}
void blend_fill_ours(benchmark::State& s, int32_t w, int32_t h) {
    ours(s, w, h, [](Pages& p) { blend_fill_rect(kernels(), *p.dst, p.all(), 0x563412, 100); });
}

// The forms that processors without AVX2 run: SSSE3, and SSE2 where even that
// is missing.
void alpha_copy_with(benchmark::State& s, int32_t w, int32_t h, const RowKernels* k) {
    // The table comes from the caller instead of kernels(), so the chosen form runs whatever table
    // the shared Graphics holds. Only the pointer is captured, and the table must outlive the run.
    ours(s, w, h, [k](Pages& p) {
        alpha_copy_rect(*k, *p.src, *p.alpha, p.all(), *p.dst, nullptr, 0, 0, 0);
    });
}
void mask_fill_with(benchmark::State& s, int32_t w, int32_t h, const RowKernels* k) {
    ours(s, w, h,
         [k](Pages& p) { mask_fill(*k, *p.alpha, p.all(), *p.dst, nullptr, 0, 0, 0x563412); });
}

// W and H must be plain number tokens, because they are both pasted and turned into text: 800 and
// 600 give BM_copy_rect_800x600/ours. The part before the slash is the same for our kernel and its
// peers. The last registration has no semicolon, since the line that uses the macro supplies it.
#define KERNEL_CASES(W, H)                                                                         \
    BENCHMARK_CAPTURE(copy_ours, W##x##H, W, H)->Name("BM_copy_rect_" #W "x" #H "/ours");          \
    BENCHMARK_CAPTURE(memcpy_peer, W##x##H, W, H)->Name("BM_copy_rect_" #W "x" #H "/memcpy");      \
    BENCHMARK_CAPTURE(pixman_peer, W##x##H, W, H, PIXMAN_OP_SRC, 0)                                \
        ->Name("BM_copy_rect_" #W "x" #H "/pixman_src");                                           \
    BENCHMARK_CAPTURE(blend_ours, W##x##H, W, H)->Name("BM_blend_rect_" #W "x" #H "/ours");        \
    BENCHMARK_CAPTURE(memcpy_peer, W##x##H, W, H)->Name("BM_blend_rect_" #W "x" #H "/memcpy");     \
    BENCHMARK_CAPTURE(pixman_peer, W##x##H, W, H, PIXMAN_OP_OVER, 1)                               \
        ->Name("BM_blend_rect_" #W "x" #H "/pixman_over_solid_mask");                              \
    BENCHMARK_CAPTURE(alpha_copy_ours, W##x##H, W, H)                                              \
        ->Name("BM_alpha_copy_rect_" #W "x" #H "/ours");                                           \
    BENCHMARK_CAPTURE(memcpy_peer, W##x##H, W, H)                                                  \
        ->Name("BM_alpha_copy_rect_" #W "x" #H "/memcpy");                                         \
    BENCHMARK_CAPTURE(pixman_peer, W##x##H, W, H, PIXMAN_OP_OVER, 2)                               \
        ->Name("BM_alpha_copy_rect_" #W "x" #H "/pixman_over_a8_mask");                            \
    BENCHMARK_CAPTURE(add_ours, W##x##H, W, H)->Name("BM_add_rect_" #W "x" #H "/ours");            \
    BENCHMARK_CAPTURE(memcpy_peer, W##x##H, W, H)->Name("BM_add_rect_" #W "x" #H "/memcpy");       \
    BENCHMARK_CAPTURE(pixman_peer, W##x##H, W, H, PIXMAN_OP_ADD, 0)                                \
        ->Name("BM_add_rect_" #W "x" #H "/pixman_add");                                            \
    BENCHMARK_CAPTURE(mask_fill_ours, W##x##H, W, H)->Name("BM_mask_fill_" #W "x" #H "/ours");     \
    BENCHMARK_CAPTURE(memcpy_peer, W##x##H, W, H)->Name("BM_mask_fill_" #W "x" #H "/memcpy");      \
    BENCHMARK_CAPTURE(pixman_peer, W##x##H, W, H, PIXMAN_OP_OVER, 3)                               \
        ->Name("BM_mask_fill_" #W "x" #H "/pixman_solid_over_a8");                                 \
    BENCHMARK_CAPTURE(fill_ours, W##x##H, W, H)->Name("BM_fill_rect_" #W "x" #H "/ours");          \
    BENCHMARK_CAPTURE(memcpy_peer, W##x##H, W, H)->Name("BM_fill_rect_" #W "x" #H "/memcpy");      \
    BENCHMARK_CAPTURE(pixman_peer, W##x##H, W, H, PIXMAN_OP_SRC, 5)                                \
        ->Name("BM_fill_rect_" #W "x" #H "/pixman_solid_src");                                     \
    BENCHMARK_CAPTURE(blend_fill_ours, W##x##H, W, H)                                              \
        ->Name("BM_blend_fill_rect_" #W "x" #H "/ours");                                           \
    BENCHMARK_CAPTURE(memcpy_peer, W##x##H, W, H)                                                  \
        ->Name("BM_blend_fill_rect_" #W "x" #H "/memcpy");                                         \
    BENCHMARK_CAPTURE(pixman_peer, W##x##H, W, H, PIXMAN_OP_OVER, 4)                               \
        ->Name("BM_blend_fill_rect_" #W "x" #H "/pixman_solid_over_solid")

KERNEL_CASES(800, 600);
// FORM is only a label in the names, as in BM_mask_fill_800x600_sse2/ours, while KERNELS must be
// an object whose address can be taken. The memcpy run is registered again so that each form has a
// peer under its own name.
#define NARROW_CASES(FORM, KERNELS)                                                                \
    BENCHMARK_CAPTURE(alpha_copy_with, FORM, 800, 600, &KERNELS)                                   \
        ->Name("BM_alpha_copy_rect_800x600_" #FORM "/ours");                                       \
    BENCHMARK_CAPTURE(memcpy_peer, FORM, 800, 600)                                                 \
        ->Name("BM_alpha_copy_rect_800x600_" #FORM "/memcpy");                                     \
    BENCHMARK_CAPTURE(mask_fill_with, FORM, 800, 600, &KERNELS)                                    \
        ->Name("BM_mask_fill_800x600_" #FORM "/ours");                                             \
    BENCHMARK_CAPTURE(memcpy_peer, FORM, 800, 600)->Name("BM_mask_fill_800x600_" #FORM "/memcpy")

NARROW_CASES(sse2, kSse2RowKernels);
NARROW_CASES(ssse3, kSsse3RowKernels);
// A page of this size holds 6,220,800 bytes of pixels against 1,440,000 at 800 x 600, so the two
// sets show how the rates change with the memory touched.
KERNEL_CASES(1920, 1080);

// Scaling jobs: source size and destination size.
struct ScaleCase {
    int32_t sw, sh, dw, dh;
};

// Writes the worker count into the shared Graphics at each call, so a run with four workers does
// not leak into a later run with one. Seeds 4 and 5 are also used by the peers, which gives all
// three scalers the same source.
void scale_ours(benchmark::State& state, ScaleCase c, int processors) {
    auto src = random_page(c.sw, c.sh, false, 4);
    auto dst = random_page(c.dw, c.dh, false, 5);
    Graphics& g = bench_state().g;
    g.processor_count = processors;
    // The factors are destination over source, 1280 / 640 = 2.0 for kVga. One operand is cast
    // first, or 1920 / 800 would be cut to 2 instead of 2.4.
    double sx = double(c.dw) / c.sw, sy = double(c.dh) / c.sh;
    for (auto _ : state) {
        scale_bilinear(g, *src, {0, 0, c.sw, c.sh}, *dst, {0, 0, c.dw, c.dh}, sx, sy);
        benchmark::ClobberMemory();
    }
    // Items are destination pixels, 1,228,800 per iteration for kVga. The 64-bit cast comes first
    // so that the whole product is computed in 64 bits.
    state.SetItemsProcessed(int64_t(state.iterations()) * c.dw * c.dh);
}

void scale_pixman(benchmark::State& state, ScaleCase c) {
    auto src = random_page(c.sw, c.sh, false, 4);
    auto dst = random_page(c.dw, c.dh, false, 5);
    pixman_image_t* ps = pixman_of(*src);
    pixman_image_t* pd = pixman_of(*dst);
    pixman_transform_t t;
    // Pixman's transform leads from destination to source, so the factor is the inverse of ours:
    // 640 / 1280 = 0.5. It is held in 16.16 fixed point, where 0.5 is 32768 and 800 / 1920 is cut
    // to 27306.
    pixman_transform_init_scale(&t, pixman_double_to_fixed(double(c.sw) / c.dw),
                                pixman_double_to_fixed(double(c.sh) / c.dh));
    pixman_image_set_transform(ps, &t);
    // Pixman samples the nearest pixel unless told otherwise, so without this call the peer would
    // do less work than a bilinear scaler.
    pixman_image_set_filter(ps, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, ps, nullptr, pd, 0, 0, 0, 0, 0, 0, c.dw, c.dh);
        benchmark::ClobberMemory();
    }
    // The images go before the function ends, because the pages they point into are freed on
    // return.
    pixman_image_unref(ps);
    pixman_image_unref(pd);
    state.SetItemsProcessed(int64_t(state.iterations()) * c.dw * c.dh);
}

void scale_swscale(benchmark::State& state, ScaleCase c) {
    auto src = random_page(c.sw, c.sh, false, 4);
    auto dst = random_page(c.dw, c.dh, false, 5);
    // The context is made outside the loop, so building its filters is not timed. Both formats are
    // 24-bit, which keeps a pixel format conversion out of the comparison.
    SwsContext* ctx = sws_getContext(c.sw, c.sh, AV_PIX_FMT_BGR24, c.dw, c.dh, AV_PIX_FMT_BGR24,
                                     SWS_BILINEAR, nullptr, nullptr, nullptr);
    const uint8_t* in[1] = {src->pixels.get()};
    int in_stride[1] = {int(src->stride)};
    uint8_t* out[1] = {dst->pixels.get()};
    int out_stride[1] = {int(dst->stride)};
    for (auto _ : state) {
        // Starting at row 0 with c.sh rows hands over the whole picture as one slice.
        sws_scale(ctx, in, in_stride, 0, c.sh, out, out_stride);
        benchmark::ClobberMemory();
    }
    sws_freeContext(ctx);
    state.SetItemsProcessed(int64_t(state.iterations()) * c.dw * c.dh);
}

constexpr ScaleCase kVga{640, 480, 1280, 960};
// A factor of 2.4 maps 5 source pixels to 12 destination pixels, so the blend positions repeat
// less often than with the exact doubling of kVga.
constexpr ScaleCase kSvga{800, 600, 1920, 1440};

// Wall-clock time is used because CPU time of the calling thread would leave out work done on
// other threads. The one-worker run is registered a second time under the four_workers name, so
// that the gain from more workers can be read within one group.
#define SCALE_CASES(NAME, CASE)                                                                    \
    BENCHMARK_CAPTURE(scale_ours, NAME, CASE, 1)->Name("BM_scale_" #NAME "/ours")->UseRealTime();  \
    BENCHMARK_CAPTURE(scale_pixman, NAME, CASE)->Name("BM_scale_" #NAME "/pixman")->UseRealTime(); \
    BENCHMARK_CAPTURE(scale_swscale, NAME, CASE)                                                   \
        ->Name("BM_scale_" #NAME "/swscale")                                                       \
        ->UseRealTime();                                                                           \
    BENCHMARK_CAPTURE(scale_ours, NAME, CASE, 4)                                                   \
        ->Name("BM_scale_" #NAME "_four_workers/ours")                                             \
        ->UseRealTime();                                                                           \
    BENCHMARK_CAPTURE(scale_ours, NAME, CASE, 1)                                                   \
        ->Name("BM_scale_" #NAME "_four_workers/one_worker")                                       \
        ->UseRealTime()

SCALE_CASES(640x480_to_1280x960, kVga);
SCALE_CASES(800x600_to_1920x1440, kSvga);

} // namespace

TOVREL_BENCHMARK_MAIN_WITH_RATIOS()
