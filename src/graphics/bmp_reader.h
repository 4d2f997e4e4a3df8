// Windows BMP pictures of 8, 24 and 32 bits, rows stored either way up.
#pragma once

#include "graphics/picture_image.h"

#include <cstddef>
#include <cstdint>

namespace tovrel {

// 8 bits: an 8-bit picture with the file's colours (entries past the file's
// table stay grey). 24 bits: a 24-bit picture. 32 bits: a 24-bit picture and a
// transparency picture of 255 minus the fourth byte, dropped when that byte is 0
// everywhere. False for anything else and for data cut short.
bool read_bmp(const uint8_t* file, size_t size, DecodedPicture& out);

} // namespace tovrel
