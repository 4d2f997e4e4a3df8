/*
 * Decodes an in-memory PNG with libpng into a 24-bit colour picture with an optional transparency
 * picture, or into one 8-bit picture of indices or grey values. Both entry points fill a PngJob
 * and go through run, which calls read_rows and then tears down the libpng structs. read_rows
 * checks the header, allocates the pictures and pulls the rows; convert_row turns buffered rows
 * into the output layout. The job is the shared state: the read callback reaches it by pointer,
 * and it lives in the entry point's frame, so it outlasts a jump out of libpng.
 */
#include "graphics/png_reader.h"

#include <csetjmp>
#include <cstring>
#include <png.h>
#include <vector>

namespace tovrel {
namespace {

// Everything libpng hands over, kept outside the frames that its error path
// jumps across (only trivially destructible locals live there).
struct PngJob {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
    bool indexed = false; // keep indices or grey values as an 8-bit picture
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int colour_type = 0;
    size_t row_bytes = 0;
    std::vector<uint8_t> rows;       // one row, or every row of an interlaced file
    std::array<uint8_t, 768> plte{}; // red, green, blue; missing entries black
    bool has_trns = false;
    std::array<uint8_t, 256> trns_alpha{};
    int trns_count = 0;
    png_color_16 trns_colour{};
    DecodedPicture out;
};

void on_error(png_structp png, png_const_charp) {
    // libpng requires that an error handler does not return. The jump lands at the setjmp in
    // read_rows with the value 1, which becomes ReadError.
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

void on_read(png_structp png, png_bytep out, size_t length) {
    PngJob* job = static_cast<PngJob*>(png_get_io_ptr(png));
    // pos never passes size, so the subtraction cannot wrap. With 10 bytes left and 13 asked for,
    // png_error is called; it does not return, so the memcpy is not reached.
    if (job->size - job->pos < length) {
        png_error(png, "cut short");
    }
    std::memcpy(out, job->data + job->pos, length);
    job->pos += length;
}

// One row as libpng delivered it (blue-green-red order) into the colour
// picture and the transparency picture.
void convert_row(PngJob& job, int32_t y, const uint8_t* s) {
    const int32_t w = int32_t(job.width);
    uint8_t* d = job.out.colour.row(y);
    uint8_t* a = job.out.alpha ? job.out.alpha->row(y) : nullptr;
    const png_color_16& tc = job.trns_colour;
    // read_rows lets an indexed job through only for palette or grey at 8 bits, so a row is one
    // byte per pixel and copies straight across.
    if (job.indexed) {
        std::memcpy(d, s, size_t(w));
        return;
    }
    switch (job.colour_type) {
    case PNG_COLOR_TYPE_RGB:
        // When RGB was read in place, the source is the destination row itself: the copy is
        // skipped and only the transparency is worked out.
        if (d != s) {
            std::memcpy(d, s, size_t(w) * 3);
        }
        if (a) {
            for (int32_t x = 0; x < w; ++x, s += 3) {
                // png_set_bgr puts blue first, so s[2] is the red byte. A pixel equal to the tRNS
                // colour becomes 255, fully transparent. The tRNS components are 16 bits wide, so
                // one above 255 matches no pixel.
                a[x] = s[2] == tc.red && s[1] == tc.green && s[0] == tc.blue ? 255 : 0;
            }
        }
        break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        for (int32_t x = 0; x < w; ++x, s += 4, d += 3) {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            // Alpha 64 becomes transparency 191. The pointer needs no test here, because
            // make_pictures allocates the transparency picture for every unindexed colour type
            // with an alpha channel.
            a[x] = uint8_t(255 - s[3]);
        }
        break;
    case PNG_COLOR_TYPE_PALETTE:
        for (int32_t x = 0; x < w; ++x, d += 3) {
            // plte keeps the file's red, green, blue order, so the entry is reversed here.
            const uint8_t* e = &job.plte[size_t(s[x]) * 3];
            d[0] = e[2];
            d[1] = e[1];
            d[2] = e[0];
            if (a) {
                // Palette entries beyond the tRNS list are opaque: with trns_count 4, index 3
                // takes 255 minus its alpha and index 4 gets 0.
                a[x] = s[x] < job.trns_count ? uint8_t(255 - job.trns_alpha[s[x]]) : 0;
            }
        }
        break;
    case PNG_COLOR_TYPE_GRAY:
        for (int32_t x = 0; x < w; ++x, d += 3) {
            d[0] = d[1] = d[2] = s[x];
            if (a) {
                a[x] = s[x] == tc.gray ? 255 : 0;
            }
        }
        break;
    default: // grey with alpha
        for (int32_t x = 0; x < w; ++x, s += 2, d += 3) {
            d[0] = d[1] = d[2] = s[0];
            a[x] = uint8_t(255 - s[1]);
        }
        break;
    }
}

void make_pictures(PngJob& job) {
    const int32_t w = int32_t(job.width);
    const int32_t h = int32_t(job.height);
    job.out.colour = make_picture_image(w, h, job.indexed);
    // The picture's table has four bytes per entry: blue, green, red and a zero. Grey files skip
    // this and keep the table that make_picture_image gave them.
    if (job.indexed && job.colour_type == PNG_COLOR_TYPE_PALETTE) {
        for (int i = 0; i < 256; ++i) {
            job.out.colour.palette[4 * i] = job.plte[3 * i + 2];
            job.out.colour.palette[4 * i + 1] = job.plte[3 * i + 1];
            job.out.colour.palette[4 * i + 2] = job.plte[3 * i];
            job.out.colour.palette[4 * i + 3] = 0;
        }
    }
    if (!job.indexed && (job.has_trns || (job.colour_type & PNG_COLOR_MASK_ALPHA))) {
        job.out.alpha = make_picture_image(w, h, true);
    }
}

TPngResult read_rows(PngJob& job) {
    job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, on_error, on_warning);
    if (!job.png) {
        return TPngResult::ReadStructFailed;
    }
    job.info = png_create_info_struct(job.png);
    if (!job.info) {
        return TPngResult::InfoStructFailed;
    }
    // Errors raised by the libpng calls below come back here a second time, so this must stand
    // before them. Nothing is freed on this path; run does that for every outcome.
    if (setjmp(png_jmpbuf(job.png))) {
        return TPngResult::ReadError;
    }
    png_set_read_fn(job.png, &job, on_read);
    png_set_user_limits(job.png, kMaxPictureSide, kMaxPictureSide);
    // Indices past the colour table read as black, as they always did.
    png_set_check_for_invalid_index(job.png, 0);
    png_read_info(job.png, job.info);
    int bit_depth = 0;
    int interlace = 0;
    png_get_IHDR(job.png, job.info, &job.width, &job.height, &bit_depth, &job.colour_type,
                 &interlace, nullptr, nullptr);
    switch (job.colour_type) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_GRAY_ALPHA:
    case PNG_COLOR_TYPE_RGB:
    case PNG_COLOR_TYPE_RGB_ALPHA:
    case PNG_COLOR_TYPE_PALETTE:
        break;
    default:
        return TPngResult::UnsupportedColourType;
    }
    if (bit_depth != 8) {
        return TPngResult::UnsupportedBitDepth;
    }
    if (interlace != PNG_INTERLACE_NONE && interlace != PNG_INTERLACE_ADAM7) {
        return TPngResult::UnsupportedInterlace;
    }
    if (job.indexed && job.colour_type != PNG_COLOR_TYPE_PALETTE &&
        job.colour_type != PNG_COLOR_TYPE_GRAY) {
        return TPngResult::UnsupportedColourType;
    }
    if (!picture_size_allowed(job.width, job.height)) {
        return TPngResult::ReadError;
    }
    png_set_bgr(job.png);
    if (job.colour_type == PNG_COLOR_TYPE_PALETTE) {
        png_colorp palette = nullptr;
        int count = 0;
        if (png_get_PLTE(job.png, job.info, &palette, &count)) {
            std::memcpy(job.plte.data(), palette, size_t(count > 256 ? 256 : count) * 3);
        }
    }
    if (png_get_valid(job.png, job.info, PNG_INFO_tRNS)) {
        png_bytep alpha = nullptr;
        png_color_16p colour = nullptr;
        png_get_tRNS(job.png, job.info, &alpha, &job.trns_count, &colour);
        job.has_trns = true;
        // A palette file supplies a list of alphas, a grey or RGB file a single colour, so each
        // pointer is used only if it was set. The clamped count is also the bound convert_row
        // tests indices against.
        if (alpha && job.trns_count > 0) {
            job.trns_count = job.trns_count > 256 ? 256 : job.trns_count;
            std::memcpy(job.trns_alpha.data(), alpha, size_t(job.trns_count));
        }
        if (colour) {
            job.trns_colour = *colour;
        }
    }
    // Adam7 passes are merged into whole rows by libpng: each pixel lands at its
    // final place in the buffer of its row, so every row is kept until the end.
    const int passes = png_set_interlace_handling(job.png);
    // The byte order and interlace requests must be made before this call, and the row size read
    // after it, so that row_bytes describes the rows as they will be delivered.
    png_read_update_info(job.png, job.info);
    job.row_bytes = png_get_rowbytes(job.png, job.info);
    make_pictures(job);
    const int32_t h = int32_t(job.height);
    // RGB rows arrive in the picture's own layout and are read in place.
    const bool in_place = !job.indexed && job.colour_type == PNG_COLOR_TYPE_RGB;
    if (in_place) {
        // Adam7 takes seven passes, each adding pixels to what earlier ones left in the row. The
        // rows must therefore stay untouched between passes, and the transparency is derived only
        // afterwards.
        for (int pass = 0; pass < passes; ++pass) {
            for (int32_t y = 0; y < h; ++y) {
                png_read_row(job.png, job.out.colour.row(y), nullptr);
            }
        }
        for (int32_t y = 0; y < h && job.out.alpha; ++y) {
            convert_row(job, y, job.out.colour.row(y));
        }
    } else if (passes == 1) {
        job.rows.assign(job.row_bytes, 0);
        for (int32_t y = 0; y < h; ++y) {
            png_read_row(job.png, job.rows.data(), nullptr);
            convert_row(job, y, job.rows.data());
        }
    } else {
        // A 640x480 RGBA file needs 2560 bytes per row and 1,228,800 bytes here. Conversion waits
        // for the last pass, since earlier ones leave rows incomplete.
        job.rows.assign(job.row_bytes * job.height, 0);
        for (int pass = 0; pass < passes; ++pass) {
            for (int32_t y = 0; y < h; ++y) {
                png_read_row(job.png, job.rows.data() + size_t(y) * job.row_bytes, nullptr);
            }
        }
        for (int32_t y = 0; y < h; ++y) {
            convert_row(job, y, job.rows.data() + size_t(y) * job.row_bytes);
        }
    }
    return TPngResult::Decoded;
}

TPngResult run(PngJob& job) {
    TPngResult result = read_rows(job);
    if (job.png) {
        // Runs whenever the read struct exists, after success and failure alike; info is still
        // null if its own creation failed.
        png_destroy_read_struct(&job.png, job.info ? &job.info : nullptr, nullptr);
    }
    return result;
}

} // namespace

TPngResult read_png(const uint8_t* file, size_t size, DecodedPicture& out) {
    PngJob job;
    job.data = file;
    job.size = size;
    TPngResult result = run(job);
    // The caller's picture is replaced only on success and keeps its old contents otherwise.
    if (result == TPngResult::Decoded) {
        out = std::move(job.out);
    }
    return result;
}

TPngResult read_png_indexed(const uint8_t* file, size_t size, PictureImage& out) {
    PngJob job;
    job.data = file;
    job.size = size;
    job.indexed = true;
    TPngResult result = run(job);
    if (result == TPngResult::Decoded) {
        out = std::move(job.out.colour);
    }
    return result;
}

} // namespace tovrel
