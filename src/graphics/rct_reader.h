// Readers of RCT and RC8 files held in memory. Damaged input (cut short, a
// reference before the first pixel or not behind the current one) is refused;
// nothing is read or written outside the given bytes and the picture.
#pragma once

#include "graphics/picture_image.h"
#include "graphics/rct_format.h"
#include "storage/scramble.h"

#include <cstddef>
#include <cstdint>

namespace tovrel {

enum class RctStatus {
    Decoded,
    Damaged,
    WrongKey, // scrambled with another key: the picture is black
};

// Expands the compressed pixels into out: pixels x bytes_per_pixel bytes,
// rows of width pixels without padding.
bool expand_rct_pixels(const uint8_t* data, size_t size, int32_t width, uint8_t* out,
                       size_t pixels);
bool expand_rc8_pixels(const uint8_t* data, size_t size, int32_t width, uint8_t* out,
                       size_t pixels);

// Moves packed rows of row_bytes to their stride positions, last row first.
void spread_packed_rows(PictureImage& image, size_t row_bytes);

// A whole RCT file: the 24-bit picture as stored, before any difference merge.
RctStatus read_rct(const uint8_t* file, size_t size, const PictureKey& key, RctHeader& header,
                   PictureImage& image);
// A whole RC8 file: an 8-bit picture with the file's colour table.
RctStatus read_rc8(const uint8_t* file, size_t size, PictureImage& image);

// Replaces every marker pixel of a difference picture by the base's pixel at the
// same place, where both pictures have one; an 8-bit base changes nothing.
void merge_difference(PictureImage& picture, const PictureImage& base);

} // namespace tovrel
