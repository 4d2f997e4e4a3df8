/*
 * Turns a recipe of header fields, palette, transparency and packed rows into a complete PNG in
 * memory, using libpng with callbacks that append to a byte vector. A libpng error jumps back into
 * the writer, which reports failure, and the caller then receives an empty vector instead of half
 * a file.
 */
#include "png_fixture.h"

#include <png.h>

namespace tovrel::test {
namespace {

void on_write(png_structp png, png_bytep data, size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Memory needs no flushing, but a null callback would make libpng use its default, which treats
// the io pointer as a FILE.
void on_flush(png_structp) {}

bool write(const PngRecipe& recipe, std::vector<uint8_t>& out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by longjmp, so control comes back here with a nonzero value from
    // whichever later call failed.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, on_write, on_flush);
    png_set_IHDR(png, info, png_uint_32(recipe.width), png_uint_32(recipe.height), recipe.bit_depth,
                 recipe.colour_type, recipe.adam7 ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!recipe.palette.empty()) {
        // Three bytes make one entry, so the palette length has to be a multiple of three.
        png_set_PLTE(png, info, reinterpret_cast<png_const_colorp>(recipe.palette.data()),
                     int(recipe.palette.size() / 3));
    }
    // tRNS has two forms: one alpha per palette entry, or a single colour key for grey and RGB
    // pictures.
    if (!recipe.trns_alpha.empty() || recipe.trns_colour) {
        png_color_16 colour{};
        colour.red = recipe.trns_red;
        colour.green = recipe.trns_green;
        colour.blue = recipe.trns_blue;
        colour.gray = recipe.trns_gray;
        png_set_tRNS(png, info, recipe.trns_alpha.empty() ? nullptr : recipe.trns_alpha.data(),
                     int(recipe.trns_alpha.size()), recipe.trns_colour ? &colour : nullptr);
    }
    // Writes the chunks that precede the pixels, so the palette and tRNS have to be set by now.
    png_write_info(png, info);
    const size_t row_bytes = png_get_rowbytes(png, info);
    std::vector<png_bytep> rows(size_t(recipe.height));
    for (int y = 0; y < recipe.height; ++y) {
        // The recipe must supply height * row_bytes bytes, as nothing here checks its length.
        rows[size_t(y)] = const_cast<png_bytep>(recipe.rows.data() + size_t(y) * row_bytes);
    }
    // Handles the Adam7 passes itself, so recipes give full rows either way.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

std::vector<uint8_t> make_png(const PngRecipe& recipe) {
    std::vector<uint8_t> out;
    if (!write(recipe, out)) {
        out.clear();
    }
    return out;
}

} // namespace tovrel::test
