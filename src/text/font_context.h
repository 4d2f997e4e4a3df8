// A text pen: the face, sizes, colour and effect, the page and position it
// writes at, and the message-window fields it carries for the console.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tovrel {

inline constexpr size_t kFaceBytes = 32;

// One text pen. The message-window fields are carried for the message window.
struct FontContext {
    std::string face; // Shift-JIS, at most 31 bytes
    int32_t fill = 0;
    bool mincho = false;
    int32_t size = 20;
    int32_t width = 10;
    int32_t pitch = 25;
    int32_t colour = 0x00FFFFFF;
    int32_t effect = -1;
    int32_t nowait = 0;
    int32_t speed = -1;
    int32_t page = 0;
    int32_t x = 0, y = 0;
    int32_t left = 0, top = 0;
    int32_t box_width = 640, box_height = 480;
    int32_t indent = 0;
    bool cache_usable = false;
};

// The built-in record: "ＭＳ ゴシック", size 20, white, no effect, on the page.
FontContext default_font_context(int32_t page);
// Copies the face (cut to 31 bytes) and marks a mincho face.
void set_face(FontContext& ctx, std::string_view face);
// Whether the Shift-JIS face name holds "明朝".
bool is_mincho_face(std::string_view face);

} // namespace tovrel
