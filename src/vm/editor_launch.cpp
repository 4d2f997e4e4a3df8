/*
 * Turns editor and compiler requests into argument vectors and passes them to the platform. For
 * the editor, the script object is traced to its source path, the configured command is split into
 * words, and path and line replace the marks in those words. For the compiler, the vector is built
 * directly from the dropped file. Both ways end in start_tool, which alone decides between
 * starting the program and logging its command line. Nothing is kept between calls; the settings
 * are read from the Vm each time.
 */
#include "vm/editor_launch.h"

#include "base/cp932.h"
#include "storage/host_files.h"
#include "vm/debug_log.h"
#include "vm/vm.h"

namespace tovrel {
namespace {

constexpr std::string_view kFileMark = "%fn%";
constexpr std::string_view kLineMark = "%line%";

// The comparison is exact, so "None" counts as an editor command.
bool has_editor(const DebugSettings& s) {
    return !s.editor.empty() && s.editor != "none";
}

// Each word in double quotes, as split_command reads it back.
std::string quoted_command(const std::vector<std::string>& argv) {
    std::string line;
    for (const std::string& word : argv) {
        line += line.empty() ? "\"" : " \"";
        for (char c : word) {
            // These two characters are the ones split_command treats specially inside double
            // quotes. The word a"b is written "a\"b", and an empty word as "", which is read back
            // as an empty word.
            if (c == '"' || c == '\\') {
                line += '\\';
            }
            line += c;
        }
        line += '"';
    }
    return line;
}

// False when the tool was not started.
bool start_tool(Vm& vm, const std::vector<std::string>& argv, const std::string& folder,
                bool watched) {
    // Every start passes this test, so a new tool should go through here too. The words are UTF-8
    // and the log is Shift-JIS, hence the conversion.
    if (!vm.debug.settings.tools_allowed) {
        append_debug_log(vm, to_cp932_or_raw(std::string(kToolRefusedLog) + quoted_command(argv)));
        return false;
    }
    Platform& p = vm.boxes.platform;
    return watched ? p.start_watched_program(argv, folder) : p.start_program(argv, folder);
}

} // namespace

std::vector<std::string> split_command(std::string_view command) {
    std::vector<std::string> words;
    std::string word;
    // Tells an empty quoted word from no word at all: '' yields one empty argument, while a run of
    // blanks yields none.
    bool in_word = false;
    char quote = 0;
    for (size_t i = 0; i < command.size(); ++i) {
        char c = command[i];
        // The order of the tests carries the quoting rules: single quotes come before the
        // backslash, which is plain text inside them, and both quote states come before the
        // blanks, which they protect.
        if (quote == '\'') {
            if (c == '\'') {
                quote = 0;
            } else {
                word += c;
            }
            continue;
        }
        // A backslash at the very end has nothing to escape; it falls through and is kept as a
        // character.
        if (c == '\\' && i + 1 < command.size()) {
            word += command[++i];
            in_word = true;
            continue;
        }
        if (quote == '"') {
            if (c == '"') {
                quote = 0;
            } else {
                word += c;
            }
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            if (in_word) {
                words.push_back(std::move(word));
                // A moved-from string has an unspecified value, so it is cleared before the next
                // word.
                word.clear();
                in_word = false;
            }
            continue;
        }
        // A quote does not end a word, so a"b c"d is the single word "ab cd".
        in_word = true;
        if (c == '"' || c == '\'') {
            quote = c;
        } else {
            word += c;
        }
    }
    // An unclosed quote is no error: the text up to the end becomes the last word.
    if (in_word) {
        words.push_back(std::move(word));
    }
    return words;
}

std::vector<std::string> expand_editor_command(std::string_view command, std::string_view path,
                                               int line) {
    std::string number = std::to_string(line);
    bool file_done = false;
    bool line_done = false;
    std::vector<std::string> words;
    // One pass over the command's own words, so that neither mark is ever
    // looked for inside the text that replaced the other.
    for (const std::string& word : split_command(command)) {
        std::string out;
        for (size_t i = 0; i < word.size();) {
            std::string_view rest = std::string_view(word).substr(i);
            if (!file_done && rest.starts_with(kFileMark)) {
                out += path;
                i += kFileMark.size();
                file_done = true;
            } else if (!line_done && rest.starts_with(kLineMark)) {
                out += number;
                i += kLineMark.size();
                line_done = true;
            } else {
                out += word[i++];
            }
        }
        words.push_back(std::move(out));
    }
    return words;
}

std::optional<std::filesystem::path> source_path_of(Vm& vm, const ScriptObject& object) {
    std::string_view name = object.name;
    // The last four bytes are dropped as the extension without being looked at: "main.tvs" becomes
    // "main". A shorter name is kept whole.
    std::string base(name.substr(0, name.size() >= 4 ? name.size() - 4 : name.size()));
    auto compiled = resource_host_path(vm.storage, base + ".tvo");
    if (!compiled) {
        return std::nullopt;
    }
    // An archive stands for a group folder of its own name: its sources lie
    // beside it, as they lie beside a group folder.
    bool archived = compiled->extension() != ".tvo" && compiled->extension() != ".TVO";
    // Both cases lead to the same place: the loose "/g/scr/main.tvo" and an archive "/g/scr.xyz"
    // each give group folder "/g/scr", and so source folder "/g".
    std::filesystem::path group_folder =
        archived ? compiled->parent_path() / compiled->stem() : compiled->parent_path();
    std::filesystem::path folder = group_folder.parent_path();
    // The file's own spelling when it is loose; the script's name otherwise.
    std::string stem = archived ? base : sjis_name_of(compiled->stem());
    for (const char* ext : {".txt", ".tvs"}) {
        if (auto found = find_in_folder(folder, stem + ext, false)) {
            return found;
        }
    }
    // Neither file was found, so this path need not exist; a result is no proof that there is a
    // source to open.
    return folder / host_name_of(stem + ".tvs");
}

void open_source_in_editor(Vm& vm, const ScriptObject& object, int line) {
    const DebugSettings& s = vm.debug.settings;
    if (!s.debug_mode || !has_editor(s)) {
        return;
    }
    auto source = source_path_of(vm, object);
    if (!source) {
        return;
    }
    // The command is converted before the path goes in, so the path itself is not put through the
    // conversion.
    std::vector<std::string> argv =
        expand_editor_command(to_utf8_or_raw(s.editor), source->string(), line);
    start_tool(vm, argv, {}, false);
}

std::vector<std::string> compiler_command(std::string_view compiler,
                                          const std::filesystem::path& file) {
    // "/s" and the path form one argument, so blanks in the path cannot split it.
    return {std::string(compiler), "/f", "/t", "/d", "/txt", "/s" + file.string()};
}

// Unlike open_source_in_editor, this does not test debug mode; tools_allowed is the only condition
// here.
bool compile_dropped_file(Vm& vm, const std::filesystem::path& file) {
    return start_tool(vm, compiler_command(vm.debug.settings.compiler, file),
                      file.parent_path().string(), true);
}

} // namespace tovrel
