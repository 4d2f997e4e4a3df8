// The reduction of a supersampled glyph: each output byte is one 4 x 4 block,
// the twelve border samples weighing 1 and the four inner ones 2, over 20.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tovrel {

// rows x n bytes into out from the blocks whose first column is first_column;
// samples outside the w x h buffer count as paper (255).
void reduce_glyph(const uint8_t* buffer, int32_t w, int32_t h, int32_t first_column, int32_t rows,
                  int32_t n, uint8_t* out, size_t out_stride);

} // namespace tovrel
