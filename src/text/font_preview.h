// The preview of the font dialogs: the face's name and a sample line drawn
// with the face, black on the button-face grey, as pixels for a picture
// control.
#pragma once

#include "text/face_resolver.h"
#include "text/glyph_raster.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace tovrel {

// Windows' default button-face colour.
inline constexpr uint8_t kButtonFaceGrey = 0xF0;
inline constexpr int32_t kPreviewWidth = 400;
inline constexpr int32_t kPreviewLeft = 15;
inline constexpr int32_t kPreviewHeight = 24;

struct FontPreview {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels; // blue, green, red; rows from the top
    uint32_t revision = 0;       // counts the drawings
};

// Draws the name at (15, name_y) and "文字サンプルです。１２３４" at
// (15, sample_y) with the face at height 24 and width 10 (proportional) or 12.
// The picture reaches just below the sample row.
void draw_font_preview(FontPreview& preview, FaceResolver& faces, GlyphRaster& raster,
                       std::string_view face_sjis, int32_t proportional, int32_t name_y,
                       int32_t sample_y);

} // namespace tovrel
