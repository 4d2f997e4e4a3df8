#include "platform/sdl/imgui_layer.h"

#include <SDL2/SDL.h>
#include <filesystem>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>
#include <string_view>

namespace tovrel {
namespace {

constexpr float kFontPixels = 16.0f;

// Faces with the Japanese glyphs, as Debian installs them.
constexpr const char* kJapaneseFaces[] = {
    "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
    "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf",
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
};

void add_fonts(ImGuiIO& io) {
    for (const char* path : kJapaneseFaces) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec) &&
            io.Fonts->AddFontFromFileTTF(path, kFontPixels, nullptr,
                                         io.Fonts->GetGlyphRangesJapanese())) {
            return;
        }
    }
    io.Fonts->AddFontDefault();
}

// Everything the renderer draws from the lists: vertices, indices, and each
// command's clip rectangle, texture and range.
uint64_t digest_of(const ImDrawData& data) {
    std::hash<std::string_view> hash;
    auto bytes = [](const void* p, size_t n) {
        return std::string_view(static_cast<const char*>(p), n);
    };
    uint64_t d = hash(bytes(&data.DisplaySize, sizeof data.DisplaySize));
    auto mix = [&d](uint64_t h) { d = (d ^ h) * 0x100000001B3ull; };
    for (int i = 0; i < data.CmdListsCount; ++i) {
        const ImDrawList& list = *data.CmdLists[i];
        mix(hash(bytes(list.VtxBuffer.Data, size_t(list.VtxBuffer.Size) * sizeof(ImDrawVert))));
        mix(hash(bytes(list.IdxBuffer.Data, size_t(list.IdxBuffer.Size) * sizeof(ImDrawIdx))));
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
            mix(hash(bytes(&cmd.ClipRect, sizeof cmd.ClipRect)));
            mix(reinterpret_cast<uintptr_t>(cmd.TextureId));
            mix(uint64_t(cmd.VtxOffset) << 32 | cmd.IdxOffset);
            mix(cmd.ElemCount);
        }
    }
    return d;
}

constexpr ImGuiWindowFlags kPlainWindow =
    ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
    ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoInputs;

} // namespace

std::unique_ptr<ImguiLayer> ImguiLayer::create(SDL_Window* window, SDL_Renderer* renderer) {
    if (!window || !renderer) {
        return nullptr;
    }
    std::unique_ptr<ImguiLayer> layer(new ImguiLayer());
    layer->context_ = ImGui::CreateContext();
    layer->renderer_ = renderer;
    ImGui::SetCurrentContext(layer->context_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr; // nothing of ours is written beside the game
    io.LogFilename = nullptr;
    add_fonts(io);
    ImGui::StyleColorsLight();
    if (!ImGui_ImplSDL2_InitForSDLRenderer(window) || !ImGui_ImplSDLRenderer_Init(renderer)) {
        return nullptr;
    }
    return layer;
}

ImguiLayer::~ImguiLayer() {
    if (!context_) {
        return;
    }
    ImGui::SetCurrentContext(context_);
    if (ImGui::GetIO().BackendRendererUserData) {
        ImGui_ImplSDLRenderer_Shutdown();
    }
    if (ImGui::GetIO().BackendPlatformUserData) {
        ImGui_ImplSDL2_Shutdown();
    }
    ImGui::DestroyContext(context_);
}

void ImguiLayer::process_event(const SDL_Event& event) {
    ImGui::SetCurrentContext(context_);
    ImGui_ImplSDL2_ProcessEvent(&event);
}

void ImguiLayer::begin_frame() {
    ImGui::SetCurrentContext(context_);
    ImGui_ImplSDLRenderer_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
}

void ImguiLayer::end_frame() {
    ImGui::Render();
    ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
    forget_overlay();
}

int32_t ImguiLayer::build_overlay(const MenuBarView& bar, const std::string* strip, int strip_y) {
    begin_frame();
    int32_t chosen = draw_menu_bar(bar);
    if (strip) {
        const ImVec2 size = ImGui::GetIO().DisplaySize;
        ImGui::SetNextWindowPos(ImVec2(0, float(strip_y)));
        ImGui::SetNextWindowSize(ImVec2(size.x, size.y - float(strip_y)));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(4, 3));
        if (ImGui::Begin("status", nullptr, kPlainWindow)) {
            ImGui::TextUnformatted(strip->c_str());
        }
        ImGui::End();
        ImGui::PopStyleVar(2);
    }
    wants_pointer_ = ImGui::GetIO().WantCaptureMouse;
    ImGui::Render();
    built_ = digest_of(*ImGui::GetDrawData());
    return chosen;
}

void ImguiLayer::draw_overlay() {
    ImGui::SetCurrentContext(context_);
    ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
    drawn_ = built_;
}

void ImguiLayer::draw_frame(const std::function<void()>& contents) {
    begin_frame();
    contents();
    end_frame();
}

void ImguiLayer::draw_centred(const std::string& utf8_text) {
    begin_frame();
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(size);
    if (ImGui::Begin("notice", nullptr, kPlainWindow)) {
        ImVec2 text = ImGui::CalcTextSize(utf8_text.c_str());
        ImGui::SetCursorPos(ImVec2((size.x - text.x) / 2, (size.y - text.y) / 2));
        ImGui::TextUnformatted(utf8_text.c_str());
    }
    ImGui::End();
    end_frame();
}

} // namespace tovrel
