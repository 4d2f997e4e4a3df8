/*
 * Fills glyph cache files ahead of use, on a worker thread. For each set, a readable cache file is
 * kept as it is; otherwise every startup character is drawn at four times its size, reduced to
 * grey levels and stored, and the file is written at the end.
 */
#include "text/startup_cache.h"

#include "text/glyph_cache.h"
#include "text/glyph_raster.h"
#include "text/glyph_reduce.h"
#include "text/startup_characters.h"
#include "text/text.h"

#include <algorithm>
#include <fontconfig/fontconfig.h>

namespace tovrel {

bool build_startup_glyph_cache(const StartupCacheSet& set, const std::filesystem::path& folder,
                               bool smart) {
    if (set.face.empty() || set.height <= 0 || set.width <= 0) {
        return true;
    }
    std::optional<std::filesystem::path> found =
        glyph_cache_path(folder, set.face, 4 * set.width, 4 * set.height, smart);
    if (!found) {
        return false;
    }
    const std::filesystem::path& path = *found;
    GlyphCache cache;
    if (read_cache_file(cache, path, set.face, 4 * set.width, 4 * set.height)) {
        return true;
    }
    start_empty_cache(cache, set.face, 4 * set.width, 4 * set.height);
    bool mincho = is_mincho_face(set.face);
    int32_t gdi_h = 4 * set.height;
    int32_t gdi_w = 4 * set.width + (set.height % 2 != 0 ? 2 : 0);
    GlyphRaster raster;
    raster.select(match_font_family(set.family), gdi_h, gdi_w);
    // A full-width character is about 2 * gdi_w wide, so the buffer leaves room on both sides:
    // width 10 and height 20 give 160 x 80 samples.
    const int32_t dw = 4 * gdi_w, dh = gdi_h;
    std::vector<uint8_t> dib(size_t(dw) * size_t(dh));
    std::vector<uint8_t> glyph;
    for (const std::string& ch : startup_characters()) {
        // Rounds up to whole output pixels, so an extent of 42 gives 11.
        int32_t a = (raster.extent(ch) + 3) / 4;
        std::fill(dib.begin(), dib.end(), uint8_t(255));
        raster.draw(ch, dib.data(), dw, dw, dh, dw / 2 + 1, 1);
        if (!smart && mincho) {
            // Ink adds up over the draws, so these shifted copies thicken the strokes.
            raster.draw(ch, dib.data(), dw, dw, dh, dw / 2 - 1, 1);
            raster.draw(ch, dib.data(), dw, dw, dh, dw / 2 + 1, -1);
            raster.draw(ch, dib.data(), dw, dw, dh, dw / 2 - 1, -1);
        }
        if (a <= 0 || a >= 256) {
            continue;
        }
        glyph.assign(size_t(a) * size_t(set.height), 255);
        // Centres the 4 * a sample columns on the drawing position: with dw 160 and a 20 they
        // start at column 40.
        reduce_glyph(dib.data(), dw, dh, dw / 2 - 2 * a, set.height, a, glyph.data(), size_t(a));
        store_glyph(cache, glyph_key(ch), a, glyph.data(), size_t(a));
    }
    return write_cache_file(path, glyph_cache_bytes(cache));
}

StartupCacheBuilder::StartupCacheBuilder(std::vector<StartupCacheSet> sets,
                                         std::filesystem::path folder, bool smart)
    : worker_([this, sets = std::move(sets), folder = std::move(folder), smart] {
          // Fontconfig's configuration is read here, not on the main thread.
          FcInit();
          // Signalled before the caches are built, so that waiting for the configuration does not
          // include the drawing.
          configured_.set_value();
          for (const StartupCacheSet& set : sets) {
              build_startup_glyph_cache(set, folder, smart);
          }
      }) {}

} // namespace tovrel
