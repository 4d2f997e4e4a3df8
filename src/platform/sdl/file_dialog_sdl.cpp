// The file dialog of the desktop window: a modal ImGui window over the
// picture with the folder, the files that match the filter and a name.
// It runs its own event loop until OK or Cancel; the game waits meanwhile.
#include "platform/sdl/imgui_layer.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/sdl_presenter.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <imgui.h>

namespace tovrel {

namespace {

namespace fs = std::filesystem;

// Only the file's side is lowered, so extension must come in lower case and without its dot:
// "A.SAV" matches "sav".
bool matches(const fs::path& file, const std::string& extension) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == "." + extension;
}

std::vector<std::string> files_in(const fs::path& folder, const std::string& extension) {
    std::vector<std::string> names;
    std::error_code ec;
    // With ec passed in, a folder that cannot be opened gives an empty list instead of an
    // exception, which matters while the player is still halfway through typing a path.
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
        if (e.is_regular_file(ec) && matches(e.path(), extension)) {
            names.push_back(e.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Keeps at most 1023 bytes of text; the zero fill before the copy supplies the terminator that
// ImGui and the path code rely on.
void copy_into(std::array<char, 1024>& buffer, const std::string& text) {
    buffer.fill(0);
    std::memcpy(buffer.data(), text.data(), std::min(text.size(), buffer.size() - 1));
}

} // namespace

SaveDialogResult SdlPlatform::save_file_dialog(const SaveDialogRequest& request) {
    if (!window_) {
        return {DialogOutcome::Failed, {}};
    }
    if (!imgui_) {
        imgui_ = ImguiLayer::create(window_, renderer_);
        if (!imgui_) {
            return {DialogOutcome::Failed, {}};
        }
    }
    std::array<char, 1024> folder{};
    std::array<char, 1024> name{};
    copy_into(folder, request.folder);
    copy_into(name, request.file_name);
    std::vector<std::string> files = files_in(request.folder, request.default_extension);
    bool ask_overwrite = false;
    for (;;) {
        SDL_Event sdl;
        while (SDL_PollEvent(&sdl)) {
            imgui_->process_event(sdl);
            if (sdl.type == SDL_QUIT) {
                return {DialogOutcome::Cancelled, {}};
            }
        }
        for (const std::string* text : {&request.title, &request.filter_name}) {
            imgui_->want_glyphs(*text);
        }
        for (const std::string& f : files) {
            imgui_->want_glyphs(f);
        }
        imgui_->want_glyphs(folder.data());
        imgui_->want_glyphs(name.data());
        std::optional<SaveDialogResult> result;
        SDL_RenderClear(renderer_);
        if (presenter_) {
            presenter_->draw(true);
        }
        imgui_->draw_frame([&] {
            ImVec2 display = ImGui::GetIO().DisplaySize;
            ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f, display.y * 0.5f), ImGuiCond_Appearing,
                                    ImVec2(0.5f, 0.5f));
            ImGui::SetNextWindowSize(ImVec2(520, 360), ImGuiCond_Appearing);
            std::string title = request.title + "###file";
            ImGui::Begin(title.c_str(), nullptr, ImGuiWindowFlags_NoCollapse);
            if (ImGui::InputText("##folder", folder.data(), folder.size())) {
                files = files_in(folder.data(), request.default_extension);
            }
            ImGui::TextUnformatted(request.filter_name.c_str());
            if (ImGui::BeginListBox("##files", ImVec2(-1, 200))) {
                for (const std::string& f : files) {
                    if (ImGui::Selectable(f.c_str(), f == name.data())) {
                        copy_into(name, f);
                    }
                }
                ImGui::EndListBox();
            }
            ImGui::InputText("##name", name.data(), name.size());
            fs::path chosen = fs::path(folder.data()) / name.data();
            if (!chosen.has_extension() && name[0] != 0) {
                chosen += "." + request.default_extension;
            }
            if (ask_overwrite) {
                ImGui::TextUnformatted(
                    (chosen.filename().string() + " は既に存在します。上書きしますか？").c_str());
            }
            if (ImGui::Button("OK", ImVec2(100, 0)) && name[0] != 0) {
                std::error_code ec;
                bool exists = fs::exists(chosen, ec);
                if (request.open && !exists) {
                    files = files_in(folder.data(), request.default_extension);
                } else if (request.overwrite_prompt && exists && !ask_overwrite) {
                    ask_overwrite = true;
                } else {
                    result = SaveDialogResult{DialogOutcome::Chosen, chosen.string()};
                }
            }
            ImGui::SameLine();
            if (ImGui::Button("キャンセル", ImVec2(100, 0))) {
                result = SaveDialogResult{DialogOutcome::Cancelled, {}};
            }
            ImGui::End();
        });
        SDL_RenderPresent(renderer_);
        if (result) {
            show_texture();
            return *result;
        }
        SDL_Delay(16);
    }
}

} // namespace tovrel
