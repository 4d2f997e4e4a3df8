/*
 * Renders single characters with FreeType as one-bit glyphs and paints their ink into a caller's
 * 8-bit buffer. A select that succeeds has to come first: it opens the face and works out the
 * scale and the baseline. extent and draw then both go through load, which leaves the glyph in the
 * face's slot, so measuring a character and drawing it next renders it once.
 */
#include "text/glyph_raster.h"

#include "base/cp932.h"

#include <algorithm>
#include <cmath>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

namespace tovrel {

uint32_t code_point_of(std::string_view sjis_char) {
    if (sjis_char.size() == 1 && static_cast<unsigned char>(sjis_char[0]) < 0x80) {
        return static_cast<unsigned char>(sjis_char[0]);
    }
    // The converter returns UTF-8, which is decoded by hand below. For example, 82 A0 becomes E3
    // 81 82 and then 0x3042. Only the first code point is used.
    std::optional<std::string> utf8 = cp932_to_utf8(sjis_char);
    if (!utf8 || utf8->empty()) {
        return 0;
    }
    const auto* b = reinterpret_cast<const unsigned char*>(utf8->data());
    size_t n = utf8->size();
    if (b[0] < 0x80) {
        return b[0];
    }
    if (b[0] < 0xE0 && n >= 2) {
        return (uint32_t(b[0] & 0x1F) << 6) | (b[1] & 0x3F);
    }
    if (b[0] < 0xF0 && n >= 3) {
        return (uint32_t(b[0] & 0x0F) << 12) | (uint32_t(b[1] & 0x3F) << 6) | (b[2] & 0x3F);
    }
    if (n >= 4) {
        return (uint32_t(b[0] & 0x07) << 18) | (uint32_t(b[1] & 0x3F) << 12) |
               (uint32_t(b[2] & 0x3F) << 6) | (b[3] & 0x3F);
    }
    return 0;
}

GlyphRaster::GlyphRaster() {
    if (FT_Init_FreeType(&library_) != 0) {
        // With no library, select returns false and nothing is drawn.
        library_ = nullptr;
    }
}

GlyphRaster::~GlyphRaster() {
    // The face goes first, because closing the library would also free its faces.
    if (face_) {
        FT_Done_Face(face_);
    }
    if (library_) {
        FT_Done_FreeType(library_);
    }
}

bool GlyphRaster::selected(const FontFile& file, int32_t height, int32_t width) const {
    return face_ && file.path == path_ && file.index == index_ && height == height_ &&
           width == width_;
}

bool GlyphRaster::select(const FontFile& file, int32_t height, int32_t width) {
    if (selected(file, height, width)) {
        return true;
    }
    // A change of size alone keeps the open face, and only another file or index closes it.
    if (face_ && (file.path != path_ || file.index != index_)) {
        FT_Done_Face(face_);
        face_ = nullptr;
    }
    // The slot's glyph was rendered at the former size, so it must not be reused.
    loaded_ = 0xFFFFFFFF;
    path_ = file.path;
    index_ = file.index;
    height_ = height;
    width_ = width;
    if (!library_ || file.path.empty() || height < 1 || width < 1) {
        return false;
    }
    if (!face_ && FT_New_Face(library_, file.path.c_str(), file.index, &face_) != 0) {
        face_ = nullptr;
        return false;
    }
    // The cell is the Windows ascent plus descent, as GDI sizes a font by its
    // cell height; a full-width glyph (one em) advances two half widths.
    double units = face_->units_per_EM > 0 ? face_->units_per_EM : 1000.0;
    double ascender = face_->ascender;
    // FreeType's descender is normally negative, so subtracting it adds the part below the
    // baseline. The OS/2 table's Windows values replace both numbers when present.
    double cell = double(face_->ascender) - double(face_->descender);
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
        os2 && os2->usWinAscent + os2->usWinDescent > 0) {
        ascender = os2->usWinAscent;
        cell = double(os2->usWinAscent) + double(os2->usWinDescent);
    }
    if (cell <= 0) {
        cell = units;
    }
    // With 2048 units, ascent 1920 and descent 640 the cell is 2560, so height 80 gives an em of
    // 64 pixels and a baseline 60 below the top.
    double em_y = height * units / cell;
    double em_x = 2.0 * width;
    // Sizes are in 64ths of a point, and at 72 dpi a point is a pixel.
    FT_Set_Char_Size(face_, FT_F26Dot6(std::lround(em_x * 64)), FT_F26Dot6(std::lround(em_y * 64)),
                     72, 72);
    ascent_ = int32_t(std::lround(ascender * em_y / units));
    return true;
}

bool GlyphRaster::load(std::string_view sjis_char) {
    if (!face_) {
        return false;
    }
    uint32_t cp = code_point_of(sjis_char);
    if (cp == loaded_) {
        return true;
    }
    // A character the face lacks gets index 0, the font's missing-glyph shape, and that loads like
    // any other.
    FT_UInt index = FT_Get_Char_Index(face_, cp);
    if (FT_Load_Glyph(face_, index, FT_LOAD_RENDER | FT_LOAD_MONOCHROME | FT_LOAD_TARGET_MONO) !=
        0) {
        // After a failure the slot no longer surely holds the earlier glyph, so the next call must
        // load again.
        loaded_ = 0xFFFFFFFF;
        return false;
    }
    loaded_ = cp;
    return true;
}

int32_t GlyphRaster::extent(std::string_view sjis_char) {
    if (!load(sjis_char)) {
        return 0;
    }
    // The advance is in 64ths of a pixel, and adding 32 rounds it to the nearest: 1320 gives 21.
    return int32_t((face_->glyph->advance.x + 32) >> 6);
}

void GlyphRaster::draw(std::string_view sjis_char, uint8_t* buffer, int32_t stride, int32_t w,
                       int32_t h, int32_t x, int32_t y) {
    if (!load(sjis_char)) {
        return;
    }
    const FT_GlyphSlot slot = face_->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_MONO) {
        return;
    }
    int32_t advance = int32_t((slot->advance.x + 32) >> 6);
    // x is the centre of the advance: at x 40, an advance of 24 and a bearing of 2 put the
    // bitmap's left edge at 30.
    int32_t left = x - advance / 2 + slot->bitmap_left;
    int32_t top = y + ascent_ - slot->bitmap_top;
    int32_t rows = int32_t(bm.rows);
    int32_t cols = int32_t(bm.width);
    // The loops cover just the part of the bitmap inside the buffer; with left at -3 they begin at
    // column 3.
    int32_t r0 = std::max(0, -top), r1 = std::min(rows, h - top);
    int32_t c0 = std::max(0, -left), c1 = std::min(cols, w - left);
    for (int32_t r = r0; r < r1; ++r) {
        const unsigned char* bits = bm.buffer + ptrdiff_t(r) * bm.pitch;
        uint8_t* out = buffer + ptrdiff_t(top + r) * stride + left;
        for (int32_t c = c0; c < c1; ++c) {
            // Pixels are packed from the highest bit down, so column 10 is mask 0x20 of byte 1.
            // Clear bits leave the buffer as it was.
            if (bits[c >> 3] & (0x80 >> (c & 7))) {
                out[c] = 0;
            }
        }
    }
}

} // namespace tovrel
