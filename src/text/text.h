// The text subsystem's state: the pens of the script threads, the open glyph
// cache, the rasteriser with its supersampling buffer, the glyph strip, the
// private fonts and the message window.
#pragma once

#include "graphics/page.h"
#include "text/face_resolver.h"
#include "text/font_context.h"
#include "text/glyph_cache.h"
#include "text/glyph_raster.h"
#include "text/message_window.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tovrel {

struct Graphics;
struct ScriptThread;
class StartupCacheBuilder;

struct TextSettings {
    bool smart_cache = false;        // FONTCACHESMART
    bool load_save_disabled = false; // LOADSAVEDISABLE
    int32_t client_width = 640;      // CLIENT_WIDTH: the glyph strip's width
    // Where "savedata" is: the cache root, else the game folder.
    std::filesystem::path cache_folder;
};

struct TextHooks {
    // The skipping test, for anti-aliasing mode 2.
    std::function<bool()> skipping;
    // A player's setting of the settings store (FontAnti, FontShadow, ...).
    std::function<int32_t(std::string_view name, int32_t fallback)> user_setting;
};

struct Text {
    explicit Text(Graphics& g);
    ~Text();
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;

    Graphics& graphics;
    TextSettings settings;
    TextHooks hooks;
    int32_t antialias_mode = 1;
    std::unordered_map<const ScriptThread*, std::vector<FontContext>> stacks;
    GlyphCache cache;
    FaceResolver faces;
    GlyphRaster raster;
    std::vector<uint8_t> dib; // the supersampling buffer: ink 0, paper 255
    int32_t dib_width = 0;
    int32_t dib_height = 0;
    std::unique_ptr<Page> strip; // 8-bit, client width by the size
    std::optional<int32_t> line_extent;
    // The advances of the last measure that asked to keep them.
    std::vector<int32_t> advances;
    std::vector<std::string> loaded_fonts; // host paths, newest first
    std::unique_ptr<StartupCacheBuilder> builder;
    MessageWindow window;
};

// Every thread's pen stack goes with the thread.
void release_thread_text(Text& t, const ScriptThread& thread);
// The top pen of the thread's stack; a default pen on the page is pushed first
// when the stack is empty.
FontContext& top_pen(Text& t, const ScriptThread& thread, int32_t page);

// Writes the open cache back when glyphs were added (and saving is allowed),
// then closes it.
void save_and_close_glyph_cache(Text& t);
// Closes the open cache, then opens the one of face and sizes, from its file
// when the file holds a complete cache, else empty.
void open_glyph_cache(Text& t, std::string_view face, int32_t size, int32_t width);
// Removes the private fonts from this process's font list.
void unload_fonts(Text& t);

} // namespace tovrel
