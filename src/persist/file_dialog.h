// The file dialog for saves with free names: its wording, the proposed name
// and the checks on what the player chose.
#pragma once

#include "persist/persist.h"
#include "vm/save_dialog.h"
#include "vm/vm.h"

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tovrel {

// "%s（%s年%s月%s日 %s時%s分）.sav" from the title and two-digit date parts,
// the characters a file name cannot hold replaced by their full-width forms.
std::string proposed_save_name(std::string_view sjis_title, const std::tm& now);

// The remembered folder, initially "savedata" of the current folder.
std::filesystem::path dialog_folder(const Persist& p);

// The dialog in save or load mode; the chosen path, or nothing when cancelled
// or refused (with the box that says why).
std::optional<std::filesystem::path> run_file_dialog(Vm& vm, Persist& p, bool save);

} // namespace tovrel
