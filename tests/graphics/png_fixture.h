// PNG files made in code with libpng's writer, for every colour type, bit depth,
// tRNS form and interlace method that the reader must meet.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tovrel::test {

struct PngRecipe {
    int width = 1;
    int height = 1;
    int colour_type = 2; // PNG_COLOR_TYPE_*
    int bit_depth = 8;
    bool adam7 = false;
    std::vector<uint8_t> rows;    // packed rows as libpng takes them (RGB order)
    std::vector<uint8_t> palette; // red, green, blue entries
    std::vector<uint8_t> trns_alpha;
    bool trns_colour = false;
    uint16_t trns_red = 0, trns_green = 0, trns_blue = 0, trns_gray = 0;
};

std::vector<uint8_t> make_png(const PngRecipe& recipe);

} // namespace tovrel::test
