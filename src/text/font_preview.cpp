/*
 * Draws a font sample in two passes: characters go as ink 0 into an 8-bit buffer, which is then
 * turned into three-byte pixels. With an empty face name or a face that cannot be selected, the
 * picture is plain grey but still gets its size and a new revision.
 */
#include "text/font_preview.h"

#include "base/sjis.h"
#include "base/text_format.h"

#include <algorithm>

namespace tovrel {
namespace {

constexpr int32_t kProportionalWidth = 10;
constexpr int32_t kFixedWidth = 12;
constexpr int32_t kBottomMargin = 6;

// Ink 0 on paper 255, the pen moving by each character's advance.
void draw_line(GlyphRaster& raster, std::string_view text, std::vector<uint8_t>& gray,
               int32_t width, int32_t height, int32_t x, int32_t y) {
    for (size_t i = 0; i < text.size();) {
        size_t n = sjis::char_length(text, i);
        std::string_view ch = text.substr(i, n);
        int32_t advance = raster.extent(ch);
        // The raster takes the centre of the advance as its reference point, so half the advance
        // is added to the left edge.
        raster.draw(ch, gray.data(), width, width, height, x + advance / 2, y);
        x += advance;
        i += n;
    }
}

} // namespace

void draw_font_preview(FontPreview& preview, FaceResolver& faces, GlyphRaster& raster,
                       std::string_view face_sjis, int32_t proportional, int32_t name_y,
                       int32_t sample_y) {
    int32_t width = kPreviewWidth;
    // The lower of the two rows sets the height: rows at 10 and 40 give 40 + 24 + 6 = 70.
    int32_t height = std::max(name_y, sample_y) + kPreviewHeight + kBottomMargin;
    std::vector<uint8_t> gray(size_t(width) * size_t(height), 255);
    int32_t cell_width = proportional != 0 ? kProportionalWidth : kFixedWidth;
    if (!face_sjis.empty() && raster.select(faces.resolve(face_sjis), kPreviewHeight, cell_width)) {
        draw_line(raster, face_sjis, gray, width, height, kPreviewLeft, name_y);
        draw_line(raster, sjis_text("文字サンプルです。１２３４"), gray, width, height,
                  kPreviewLeft, sample_y);
    }
    preview.width = width;
    preview.height = height;
    preview.pixels.assign(size_t(width) * size_t(height) * 3, kButtonFaceGrey);
    for (size_t i = 0; i < gray.size(); ++i) {
        if (gray[i] == 0) {
            preview.pixels[3 * i] = preview.pixels[3 * i + 1] = preview.pixels[3 * i + 2] = 0;
        }
    }
    ++preview.revision;
}

} // namespace tovrel
