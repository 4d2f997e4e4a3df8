// The rasteriser in place of a GDI font: one face at a cell height and an
// average half-width advance, drawing single characters black into an 8-bit
// buffer with the reference point at the centre of the advance, on the top of
// the cell, without anti-aliasing.
#pragma once

#include "text/face_resolver.h"

#include <cstdint>
#include <string>
#include <string_view>

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

namespace tovrel {

class GlyphRaster {
  public:
    GlyphRaster();
    ~GlyphRaster();
    GlyphRaster(const GlyphRaster&) = delete;
    GlyphRaster& operator=(const GlyphRaster&) = delete;

    // Cell height and half-width advance in pixels; the face stays while file
    // and sizes stay. False when the file cannot be read (nothing is drawn).
    bool select(const FontFile& file, int32_t height, int32_t width);
    bool selected(const FontFile& file, int32_t height, int32_t width) const;

    // The advance of one character (one or two Shift-JIS bytes) in pixels.
    int32_t extent(std::string_view sjis_char);
    // Ink becomes 0; the buffer is w x h bytes, rows stride apart, and nothing
    // outside it is written.
    void draw(std::string_view sjis_char, uint8_t* buffer, int32_t stride, int32_t w, int32_t h,
              int32_t x, int32_t y);

  private:
    // Loads and renders the character's glyph; false when the face has none.
    bool load(std::string_view sjis_char);

    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    std::string path_;
    int index_ = 0;
    int32_t height_ = 0;
    int32_t width_ = 0;
    int32_t ascent_ = 0;           // pixels from the cell top to the baseline
    uint32_t loaded_ = 0xFFFFFFFF; // the code point in the glyph slot
};

// The Unicode code point of one Shift-JIS character; 0 when it has none.
uint32_t code_point_of(std::string_view sjis_char);

} // namespace tovrel
