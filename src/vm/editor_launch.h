// The developer's editor opened at a script line, and the script compiler
// started for a dropped source file: both as argument vectors, never a shell.
#pragma once

#include "vm/script_object.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovrel {

struct Vm;

// What the log says instead of starting a tool the player has not allowed,
// followed by the command line.
inline constexpr std::string_view kToolRefusedLog =
    "not started (this game's tools are not allowed; see --allow-tools): ";

// Splits a command into words at blanks. Double and single quotes group a
// word; inside double quotes and outside quotes a backslash takes the next
// character literally (inside single quotes nothing is special).
std::vector<std::string> split_command(std::string_view command);

// The command's words with the first "%fn%" replaced by path and the first
// "%line%" by the line number. Both are found in the command itself, so a path
// holding "%line%", blanks or quotes stays one unchanged argument.
std::vector<std::string> expand_editor_command(std::string_view command, std::string_view path,
                                               int line);

// The source beside the compiled file's group folder: its base name with
// ".txt" when that exists, otherwise with ".tvs". Empty when the compiled
// file cannot be found.
std::optional<std::filesystem::path> source_path_of(Vm& vm, const ScriptObject& object);

// Debug mode with an editor command only; does not wait for the editor.
// Without DebugSettings::tools_allowed this and compile_dropped_file only log
// the command line.
void open_source_in_editor(Vm& vm, const ScriptObject& object, int line);

// The compiler's arguments for a source file.
std::vector<std::string> compiler_command(std::string_view compiler,
                                          const std::filesystem::path& file);
// Starts the compiler in the file's folder; does not wait. Its end comes as a
// ProgramEnded event. False when it was not started.
bool compile_dropped_file(Vm& vm, const std::filesystem::path& file);

} // namespace tovrel
