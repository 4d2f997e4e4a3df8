// The faces of the ImGui layer: the Japanese face at the bar's size and at the
// dialogs' scale, with the common kanji, kana, full-width forms and the
// symbols of dialog texts, plus every further character a text asked for.
#include "platform/sdl/imgui_layer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <imgui_impl_sdlrenderer.h>

namespace tovrel {
namespace {

constexpr float kFontPixels = 16.0f;

// Faces with the Japanese glyphs, as Debian installs them.
constexpr const char* kJapaneseFaces[] = {
    "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
    "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf",
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
};

// Latin, punctuation, arrows, mathematical and box signs, circled numbers,
// shapes and signs (▼ ○ ★ ♂ ♀), kana and CJK punctuation, full-width forms
// and half-width katakana.
constexpr ImWchar kTextRanges[] = {
    0x0020, 0x00FF, 0x2000, 0x206F, 0x2100, 0x22FF, 0x2460, 0x24FF, 0x2500, 0x257F, 0x25A0,
    0x26FF, 0x3000, 0x30FF, 0x31F0, 0x31FF, 0xFF00, 0xFFEF, 0xFFFD, 0xFFFD, 0,
};

uint32_t next_code(std::string_view text, size_t& i) {
    auto byte = [&](size_t k) { return uint32_t(static_cast<unsigned char>(text[k])); };
    uint32_t c = byte(i++);
    int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (more > 0) {
        c &= 0x3Fu >> more;
    }
    for (; more > 0 && i < text.size() && (byte(i) & 0xC0) == 0x80; --more) {
        c = (c << 6) | (byte(i++) & 0x3F);
    }
    return more == 0 ? c : 0xFFFD;
}

std::string first_face() {
    for (const char* path : kJapaneseFaces) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec)) {
            return path;
        }
    }
    return {};
}

ImFont* add_face(ImGuiIO& io, const std::string& path, float pixels, float ratio,
                 const ImWchar* ranges) {
    ImFontConfig config;
    config.SizePixels = pixels * ratio;
    // The many CJK glyphs at the dialogs' size: crisp enough without oversampling.
    if (pixels > kFontPixels) {
        config.OversampleH = 1;
        config.PixelSnapH = true;
    }
    ImFont* font = path.empty() ? io.Fonts->AddFontDefault(&config)
                                : io.Fonts->AddFontFromFileTTF(path.c_str(), config.SizePixels,
                                                               &config, ranges);
    if (!font) {
        font = io.Fonts->AddFontDefault(&config);
    }
    font->Scale = 1.0f / ratio;
    return font;
}

} // namespace

void ImguiLayer::build_faces() {
    ImGuiIO& io = ImGui::GetIO();
    if (face_path_.empty()) {
        face_path_ = first_face();
    }
    ImFontGlyphRangesBuilder base;
    base.AddRanges(io.Fonts->GetGlyphRangesJapanese());
    base.AddRanges(kTextRanges);
    ImFontGlyphRangesBuilder dialog;
    dialog.AddRanges(kTextRanges);
    for (ImWchar c : extra_glyphs_) {
        base.AddChar(c);
        dialog.AddChar(c);
    }
    base_ranges_.clear();
    dialog_ranges_.clear();
    base.BuildRanges(&base_ranges_);
    dialog.BuildRanges(&dialog_ranges_);
    std::fill(in_ranges_.begin(), in_ranges_.end(), false);
    for (int i = 0; i + 1 < dialog_ranges_.Size && dialog_ranges_[i] != 0; i += 2) {
        for (uint32_t c = dialog_ranges_[i]; c <= dialog_ranges_[i + 1]; ++c) {
            in_ranges_[c] = true;
        }
    }
    if (io.Fonts->TexID) {
        ImGui_ImplSDLRenderer_DestroyFontsTexture();
    }
    io.Fonts->Clear();
    base_font_ = add_face(io, face_path_, kFontPixels, 1.0f, base_ranges_.Data);
    dialog_font_ = base_font_;
    if (dialog_scale_ != 1.0f || pixel_ratio_ != 1.0f) {
        dialog_font_ = add_face(io, face_path_, kFontPixels * dialog_scale_, pixel_ratio_,
                                dialog_ranges_.Data);
    }
    faces_stale_ = false;
}

void ImguiLayer::set_dialog_scale(float scale) {
    // In eighths, so that a window dragged wider does not build faces each frame.
    scale = std::clamp(std::round(scale * 8.0f) / 8.0f, 0.5f, 6.0f);
    ImGuiIO& io = ImGui::GetIO();
    float ratio = std::max(1.0f, std::round(io.DisplayFramebufferScale.x * 4.0f) / 4.0f);
    if (scale != dialog_scale_ || ratio != pixel_ratio_) {
        dialog_scale_ = scale;
        pixel_ratio_ = ratio;
        dialog_style_ = base_style_;
        dialog_style_.ScaleAllSizes(scale);
        faces_stale_ = true;
    }
}

void ImguiLayer::want_glyphs(std::string_view utf8) {
    for (size_t i = 0; i < utf8.size();) {
        uint32_t c = next_code(utf8, i);
        if (c < in_ranges_.size() && !in_ranges_[c]) {
            in_ranges_[c] = true;
            extra_glyphs_.push_back(ImWchar(c));
            faces_stale_ = true;
        }
    }
}

bool ImguiLayer::has_glyph(uint32_t code) const {
    if (code >= in_ranges_.size() || faces_stale_) {
        return false;
    }
    for (const ImFont* font : {base_font_, dialog_font_}) {
        if (!font || !font->FindGlyphNoFallback(ImWchar(code))) {
            return false;
        }
    }
    return true;
}

} // namespace tovrel
