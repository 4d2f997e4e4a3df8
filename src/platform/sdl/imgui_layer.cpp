/*
 * Runs ImGui frames over one SDL renderer in two ways. The overlay path is split: build_overlay
 * lays out the bar and strip, turns them into draw lists and takes a digest, and draw_overlay
 * sends those lists to the renderer, so an unchanged overlay need not be drawn again. Dialogs,
 * notices and free frames build and draw in one call through begin_frame and end_frame, and drop
 * the overlay's digest because they paint over it. Both ways share one ImGui context whose draw
 * data lasts only until the next NewFrame, so draw_overlay must follow build_overlay with no other
 * frame between.
 */
#include "platform/sdl/imgui_layer.h"

#include <SDL2/SDL.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>
#include <string_view>

namespace tovrel {
namespace {

// Everything the renderer draws from the lists: vertices, indices, and each
// command's clip rectangle, texture and range.
uint64_t digest_of(const ImDrawData& data) {
    std::hash<std::string_view> hash;
    auto bytes = [](const void* p, size_t n) {
        return std::string_view(static_cast<const char*>(p), n);
    };
    // The display size opens the digest, so a resized window counts as a change even when the
    // lists are equal.
    uint64_t d = hash(bytes(&data.DisplaySize, sizeof data.DisplaySize));
    // Multiplying after each xor makes the order of the parts count, not just their set.
    auto mix = [&d](uint64_t h) { d = (d ^ h) * 0x100000001B3ull; };
    for (int i = 0; i < data.CmdListsCount; ++i) {
        const ImDrawList& list = *data.CmdLists[i];
        mix(hash(bytes(list.VtxBuffer.Data, size_t(list.VtxBuffer.Size) * sizeof(ImDrawVert))));
        mix(hash(bytes(list.IdxBuffer.Data, size_t(list.IdxBuffer.Size) * sizeof(ImDrawIdx))));
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
            // The fields go in one by one: hashing the whole ImDrawCmd would take in padding
            // bytes, which may differ between equal commands.
            mix(hash(bytes(&cmd.ClipRect, sizeof cmd.ClipRect)));
            mix(reinterpret_cast<uintptr_t>(cmd.TextureId));
            mix(uint64_t(cmd.VtxOffset) << 32 | cmd.IdxOffset);
            mix(cmd.ElemCount);
        }
    }
    return d;
}

// NoInputs keeps the strip and the notice out of ImGui's hover test, so they do not raise
// WantCaptureMouse over the game picture.
constexpr ImGuiWindowFlags kPlainWindow =
    ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
    ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoInputs;

constexpr ImGuiConfigFlags kNavigation =
    ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_NavEnableGamepad;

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
    // At this point the atlas has no texture yet, so build_faces skips the back end's destroy
    // call, which would need the renderer back end set up below.
    layer->build_faces();
    ImGui::StyleColorsLight();
    // A dialog is modal without darkening the picture under it.
    ImGui::GetStyle().Colors[ImGuiCol_ModalWindowDimBg] = ImVec4(0, 0, 0, 0);
    // Kept unscaled: set_dialog_scale starts from this copy each time, so successive scales do not
    // multiply up.
    layer->base_style_ = ImGui::GetStyle();
    layer->dialog_style_ = layer->base_style_;
    // If the second call fails the first back end is already running; the layer's destructor then
    // shuts down just the one that started.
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
    ++events_since_frame_;
}

void ImguiLayer::begin_frame() {
    ImGui::SetCurrentContext(context_);
    // Faces can change only here, before NewFrame locks the atlas. The rebuild drops the old
    // texture, and the renderer back end's NewFrame makes a new one.
    if (faces_stale_) {
        build_faces();
    }
    events_since_frame_ = 0;
    ImGui_ImplSDLRenderer_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    // The renderer's pixels per window point, whatever the GL drawable says.
    ImGuiIO& io = ImGui::GetIO();
    int width = 0, height = 0;
    if (io.DisplaySize.x > 0 && io.DisplaySize.y > 0 &&
        SDL_GetRendererOutputSize(renderer_, &width, &height) == 0 && width > 0 && height > 0) {
        // ImGui_ImplSDL2_NewFrame writes its own scale, so this must come after it. An output 1920
        // pixels wide over 1280 points gives 1.5.
        io.DisplayFramebufferScale =
            ImVec2(float(width) / io.DisplaySize.x, float(height) / io.DisplaySize.y);
    }
    // Must run before ImGui::NewFrame, which reads the key and navigation arrays changed here.
    tab_as_move();
    ImGui::NewFrame();
}

// In a dialog Tab moves to the next control and Shift+Tab back, as the
// arrows do, where ImGui's own Tab would only visit text fields.
void ImguiLayer::tab_as_move() {
    ImGuiIO& io = ImGui::GetIO();
    // The map holds an index into KeysDown, negative when Tab is unmapped. An active item, such as
    // a text field being edited, keeps Tab for itself.
    int tab = io.KeyMap[ImGuiKey_Tab];
    if ((io.ConfigFlags & ImGuiConfigFlags_NavEnableKeyboard) == 0 || tab < 0 ||
        !io.KeysDown[tab] || ImGui::IsAnyItemActive()) {
        return;
    }
    // Clearing the key hides Tab from ImGui's own handling, so one press does not move the focus
    // twice.
    io.KeysDown[tab] = false;
    io.NavInputs[io.KeyShift ? ImGuiNavInput_KeyUp_ : ImGuiNavInput_KeyDown_] = 1.0f;
}

void ImguiLayer::end_frame() {
    ImGui::Render();
    ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
    frame_drawn_ = true;
    // This frame went over whatever the renderer held, so overlay_changed() must answer true until
    // the overlay is drawn again.
    forget_overlay();
}

void ImguiLayer::redraw_last_frame() {
    ImGui::SetCurrentContext(context_);
    // GetDrawData is null before the first Render and between NewFrame and Render.
    if (frame_drawn_ && ImGui::GetDrawData()) {
        ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
    }
}

bool ImguiLayer::busy() const {
    ImGui::SetCurrentContext(context_);
    const ImGuiIO& io = ImGui::GetIO();
    if (ImGui::IsAnyItemActive() || ImGui::IsAnyMouseDown()) {
        return true;
    }
    for (float input : io.NavInputs) {
        if (input > 0.0f) {
            return true;
        }
    }
    for (bool down : io.KeysDown) {
        if (down) {
            return true;
        }
    }
    return false;
}

void ImguiLayer::draw_strip(const std::string& strip, int strip_y) {
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos(ImVec2(0, float(strip_y)));
    ImGui::SetNextWindowSize(ImVec2(size.x, size.y - float(strip_y)));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(4, 3));
    if (ImGui::Begin("status", nullptr, kPlainWindow)) {
        ImGui::TextUnformatted(strip.c_str());
    }
    // End is due whatever Begin returned.
    ImGui::End();
    ImGui::PopStyleVar(2);
}

int32_t ImguiLayer::build_overlay(const MenuBarView& bar, const std::string* strip, int strip_y) {
    ImGui::SetCurrentContext(context_);
    // The bar keeps the game's keys: only dialogs take keyboard and pad.
    ImGui::GetIO().ConfigFlags &= ~kNavigation;
    begin_frame();
    int32_t chosen = draw_menu_bar(bar);
    if (strip) {
        draw_strip(*strip, strip_y);
    }
    wants_pointer_ = ImGui::GetIO().WantCaptureMouse;
    // Render only completes the draw lists; nothing reaches the SDL renderer until draw_overlay.
    ImGui::Render();
    built_ = digest_of(*ImGui::GetDrawData());
    return chosen;
}

void ImguiLayer::draw_overlay() {
    ImGui::SetCurrentContext(context_);
    ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
    frame_drawn_ = true;
    drawn_ = built_;
}

void ImguiLayer::draw_dialog_frame(const MenuBarView& bar, const std::string* strip, int strip_y,
                                   float scale, const std::function<void()>& contents) {
    ImGui::SetCurrentContext(context_);
    ImGui::GetIO().ConfigFlags |= kNavigation;
    // Comes before begin_frame so that stale faces are rebuilt for this very frame. The pixel
    // ratio it reads is the one the previous frame left, so a changed ratio takes effect a frame
    // later.
    set_dialog_scale(scale);
    begin_frame();
    // The bar looks as always but answers nothing while the dialog is open.
    ImGui::PushStyleVar(ImGuiStyleVar_DisabledAlpha, 1.0f);
    ImGui::BeginDisabled();
    draw_menu_bar(bar);
    ImGui::EndDisabled();
    ImGui::PopStyleVar();
    menu_open_ = false;
    if (strip) {
        draw_strip(*strip, strip_y);
    }
    // The whole style is swapped, which is sound only while no style variable is pushed; the bar's
    // and the strip's are popped by now. dialog_font_ is read after begin_frame because a rebuild
    // replaces the font.
    ImGui::GetStyle() = dialog_style_;
    ImGui::PushFont(dialog_font_);
    contents();
    ImGui::PopFont();
    ImGui::GetStyle() = base_style_;
    wants_pointer_ = false;
    end_frame();
}

void ImguiLayer::draw_frame(const std::function<void()>& contents) {
    ImGui::SetCurrentContext(context_);
    ImGui::GetIO().ConfigFlags &= ~kNavigation;
    begin_frame();
    contents();
    end_frame();
}

void ImguiLayer::draw_centred(const std::string& utf8_text) {
    // Asked for before begin_frame, so that the notice's own characters are in the faces when it
    // is laid out.
    want_glyphs(utf8_text);
    ImGui::SetCurrentContext(context_);
    begin_frame();
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(size);
    if (ImGui::Begin("notice", nullptr, kPlainWindow)) {
        ImVec2 text = ImGui::CalcTextSize(utf8_text.c_str());
        // Half the space left over on each axis: text 200 wide in a window of 640 starts at 220.
        ImGui::SetCursorPos(ImVec2((size.x - text.x) / 2, (size.y - text.y) / 2));
        ImGui::TextUnformatted(utf8_text.c_str());
    }
    ImGui::End();
    end_frame();
}

} // namespace tovrel
