// Decoding one 800x600 picture: as RCT, as PNG through our reader, and as PNG
// through libpng alone (rows in blue-green-red order into one buffer, no
// conversion to a page), so the ratios show RCT against PNG and our reader's
// overhead over libpng. The file sizes are reported as counters.
#include "graphics/picture_samples.h"
#include "graphics/png_reader.h"
#include "graphics/png_writer.h"
#include "graphics/rct_reader.h"
#include "graphics/rct_writer.h"
#include "peer_ratio.h"

#include <benchmark/benchmark.h>
#include <csetjmp>
#include <cstring>
#include <png.h>

namespace {
using namespace tovrel;

// Holds one picture encoded both ways, so that the decoders are compared on the same pixels.
// sample() makes the encodings once, and each decoding benchmark takes them by reference, decodes
// one of them per iteration into fresh buffers, and reports both sizes at the end. The encoding
// benchmarks build their own picture and have no peer.
struct Sample {
    std::vector<uint8_t> rct;
    std::vector<uint8_t> png;
};

// The first call builds both samples whichever kind is asked for; callers make it before their
// timed loop. Any kind other than "photo" gives the flat picture.
const Sample& sample(const std::string& kind) {
    static const Sample photo = [] {
        PictureImage p = test::photo_picture(800, 600);
        return Sample{write_rct(p, {}), write_png(p)};
    }();
    static const Sample flat = [] {
        PictureImage p = test::flat_picture(800, 600);
        return Sample{write_rct(p, {}), write_png(p)};
    }();
    return kind == "photo" ? photo : flat;
}

void sizes(benchmark::State& state, const Sample& s) {
    state.counters["rct_bytes"] = double(s.rct.size());
    state.counters["png_bytes"] = double(s.png.size());
}

void rct(benchmark::State& state, std::string kind) {
    const Sample& s = sample(kind);
    for (auto _ : state) {
        RctHeader h;
        PictureImage image;
        if (read_rct(s.rct.data(), s.rct.size(), PictureKey{}, h, image) != RctStatus::Decoded) {
            state.SkipWithError("RCT did not decode");
        }
        benchmark::DoNotOptimize(image.pixels.data());
    }
    sizes(state, s);
}

void png_ours(benchmark::State& state, std::string kind) {
    const Sample& s = sample(kind);
    for (auto _ : state) {
        DecodedPicture d;
        if (read_png(s.png.data(), s.png.size(), d) != TPngResult::Decoded) {
            state.SkipWithError("PNG did not decode");
        }
        benchmark::DoNotOptimize(d.colour.pixels.data());
    }
    sizes(state, s);
}

// A reading position in bytes owned by someone else, which must outlive the decoding; pos is the
// next unread byte.
struct Source {
    const std::vector<uint8_t>* bytes;
    size_t pos;
};

void read_source(png_structp png, png_bytep out, size_t n) {
    Source* s = static_cast<Source*>(png_get_io_ptr(png));
    // Subtracting cannot wrap, as pos never passes the size. With 100 bytes and pos 96, a request
    // for 8 finds 4 left and fails; png_error does not return, so nothing is copied.
    if (s->bytes->size() - s->pos < n) {
        png_error(png, "short");
    }
    std::memcpy(out, s->bytes->data() + s->pos, n);
    s->pos += n;
}

// libpng by itself: the same transforms, the whole image into one buffer.
bool libpng_decode(const std::vector<uint8_t>& file, std::vector<uint8_t>& pixels,
                   std::vector<png_bytep>& rows) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    Source source{&file, 0};
    // setjmp gives 0 at first and nonzero when a libpng error jumps back here. The buffers belong
    // to the caller, so the jump skips no destructor of theirs.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &source, read_source);
    png_read_info(png, info);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    // Must follow the transform settings and precede png_get_rowbytes, which then gives the size
    // of the converted row: 800 pixels of three 8-bit channels take 2400 bytes.
    png_read_update_info(png, info);
    const size_t row_bytes = png_get_rowbytes(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    pixels.resize(row_bytes * height);
    rows.resize(height);
    // The row pointers are taken only after the resize, which may move the pixels.
    for (png_uint_32 y = 0; y < height; ++y) {
        rows[y] = pixels.data() + y * row_bytes;
    }
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

void png_libpng(benchmark::State& state, std::string kind) {
    const Sample& s = sample(kind);
    for (auto _ : state) {
        // New in each iteration, so that allocating the output counts here as it does for our
        // readers.
        std::vector<uint8_t> pixels;
        std::vector<png_bytep> rows;
        if (!libpng_decode(s.png, pixels, rows)) {
            state.SkipWithError("libpng failed");
        }
        benchmark::DoNotOptimize(pixels.data());
    }
    sizes(state, s);
}

void rct_encode(benchmark::State& state, std::string kind) {
    PictureImage p = kind == "photo" ? test::photo_picture(800, 600) : test::flat_picture(800, 600);
    for (auto _ : state) {
        benchmark::DoNotOptimize(write_rct(p, {}).data());
    }
}

} // namespace

BENCHMARK_CAPTURE(rct, photo, "photo")->Name("BM_photo_rct/ours")->Unit(benchmark::kMillisecond);
// png_libpng is registered under both the rct and the png case, because the ratio table compares
// only sides that share a case name.
BENCHMARK_CAPTURE(png_libpng, photo, "photo")
    ->Name("BM_photo_rct/libpng_png")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(png_ours, photo, "photo")
    ->Name("BM_photo_png/ours")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(png_libpng, photo, "photo")
    ->Name("BM_photo_png/libpng")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rct, flat, "flat")->Name("BM_flat_rct/ours")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(png_libpng, flat, "flat")
    ->Name("BM_flat_rct/libpng_png")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(png_ours, flat, "flat")->Name("BM_flat_png/ours")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(png_libpng, flat, "flat")
    ->Name("BM_flat_png/libpng")
    ->Unit(benchmark::kMillisecond);
// No slash in the name, so the encoder shows in the console output but not in the ratio table.
BENCHMARK_CAPTURE(rct_encode, photo, "photo")
    ->Name("BM_rct_encode_photo")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rct_encode, flat, "flat")
    ->Name("BM_rct_encode_flat")
    ->Unit(benchmark::kMillisecond);

TOVREL_BENCHMARK_MAIN_WITH_RATIOS();
