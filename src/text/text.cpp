/*
 * Manages the text state that outlives a single draw: the pen stack of each thread, the one open
 * glyph cache and the loaded private fonts. Opening a cache first saves and closes the previous
 * one, so glyphs added while drawing reach its file before the cache is replaced.
 */
#include "text/text.h"

#include "base/cp932.h"
#include "base/sjis.h"
#include "text/startup_cache.h"

#include <fontconfig/fontconfig.h>

namespace tovrel {
Text::Text(Graphics& g) : graphics(g) {}

Text::~Text() = default;

FontContext default_font_context(int32_t page) {
    FontContext ctx;
    set_face(ctx, to_cp932_or_raw("ＭＳ ゴシック"));
    ctx.page = page;
    return ctx;
}

bool is_mincho_face(std::string_view face) {
    static const std::string mincho = to_cp932_or_raw("明朝");
    return sjis::find(face, mincho) != std::string::npos;
}

void set_face(FontContext& ctx, std::string_view face) {
    size_t n = 0;
    // Cuts the name to at most kFaceBytes - 1 bytes, stopping before a double-byte character that
    // would not fit whole.
    while (n < face.size() && n + sjis::char_length(face, n) <= kFaceBytes - 1) {
        n += sjis::char_length(face, n);
    }
    ctx.face = std::string(face.substr(0, n));
    ctx.mincho = is_mincho_face(ctx.face);
}

void release_thread_text(Text& t, const ScriptThread& thread) {
    // Stacks are keyed by the thread's address, so the entry must go before another thread can get
    // the same address.
    t.stacks.erase(&thread);
    // A replay ends with its thread.
    if (t.window.replays.erase(&thread) != 0 && t.window.replays.empty()) {
        // Cleared only when the last replay ends, as other threads may still be replaying.
        t.window.replaying = 0;
    }
}

FontContext& top_pen(Text& t, const ScriptThread& thread, int32_t page) {
    std::vector<FontContext>& stack = t.stacks[&thread];
    if (stack.empty()) {
        stack.push_back(default_font_context(page));
    }
    // The reference lasts only until the thread's stack grows or is erased.
    return stack.back();
}

void save_and_close_glyph_cache(Text& t) {
    // The worker may still be writing cache files, so it must finish before one is written or read
    // here.
    if (t.builder) {
        t.builder->wait();
    }
    GlyphCache& c = t.cache;
    if (!c.open()) {
        return;
    }
    if (!t.settings.load_save_disabled && c.dirty) {
        if (auto path = glyph_cache_path(t.settings.cache_folder, c.face, c.cache_width,
                                         c.cache_height, t.settings.smart_cache)) {
            write_cache_file(*path, glyph_cache_bytes(c));
        }
    }
    c.data.clear();
    c.data.shrink_to_fit();
    c.face.clear();
    c.dirty = false;
}

void open_glyph_cache(Text& t, std::string_view face, int32_t size, int32_t width) {
    save_and_close_glyph_cache(t);
    if (face.empty()) {
        return;
    }
    // Caches hold the sizes of four-fold rendering, whatever the current text scale.
    int32_t cw = 4 * width, ch = 4 * size;
    std::optional<std::filesystem::path> path =
        glyph_cache_path(t.settings.cache_folder, face, cw, ch, t.settings.smart_cache);
    if (path && read_cache_file(t.cache, *path, face, cw, ch)) {
        return;
    }
    start_empty_cache(t.cache, face, cw, ch);
}

void unload_fonts(Text& t) {
    if (!t.loaded_fonts.empty()) {
        FcConfigAppFontClear(nullptr);
        t.loaded_fonts.clear();
        // Earlier matches may point to the fonts just removed.
        t.faces.forget_matches();
    }
}

} // namespace tovrel
