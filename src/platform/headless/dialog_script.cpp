/*
 * Turns the text of a dialog script into two lists of answers, one for slot choosers and one for
 * file dialogs, in script order. parse_dialog_script walks the lines and goes by the first word;
 * the words after "slots" go to parse_slot_steps, which checks numbers with parse_index. Errors
 * come up as strings, empty for success, and the first one drops all that was parsed, so the
 * caller gets a whole script or only an error.
 */
#include "platform/headless/dialog_script.h"

#include <charconv>
#include <sstream>

namespace tovrel {

namespace {

// from_chars stops at the first character that is no digit, so the end check is what refuses "3x".
// An empty word fails as well.
bool parse_index(const std::string& word, int32_t& out) {
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
    return ec == std::errc() && end == word.data() + word.size() && out >= 1;
}

// The steps of one "slots" line; "" or what is wrong.
std::string parse_slot_steps(std::istringstream& words, std::vector<SlotDialogStep>& steps) {
    std::string word;
    while (words >> word) {
        if (word == "ok") {
            steps.push_back({SlotDialogAction::Ok, -1});
        } else if (word == "cancel") {
            steps.push_back({SlotDialogAction::Cancel, -1});
        } else if (word == "tab" || word == "row" || word == "double") {
            std::string arg;
            int32_t n = 0;
            words >> arg;
            if (word == "tab" && arg == "auto") {
                // Becomes index 10 below, the one after the ten numbered tabs.
                n = 11;
            } else if (!parse_index(arg, n)) {
                return word + " needs a number from 1";
            }
            SlotDialogAction a = word == "tab"   ? SlotDialogAction::Tab
                                 : word == "row" ? SlotDialogAction::Select
                                                 : SlotDialogAction::DoubleClick;
            // The script counts from 1 and the steps from 0: "row 3" is stored as index 2.
            steps.push_back({a, n - 1});
        } else {
            return "unknown slots step " + word;
        }
    }
    return "";
}

} // namespace

DialogScript parse_dialog_script(std::string_view text) {
    DialogScript out;
    std::istringstream lines{std::string(text)};
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') {
            continue;
        }
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
            line.pop_back();
        }
        std::istringstream words(line.substr(first));
        std::string kind;
        words >> kind;
        std::string error;
        if (kind == "slots") {
            std::vector<SlotDialogStep> steps;
            error = parse_slot_steps(words, steps);
            // A bare "slots" line adds an empty list, which still uses up one chooser.
            out.slot_dialogs.push_back(std::move(steps));
        } else if (kind == "file") {
            // Cut from the line and not read from words, so that a path keeps its inner spaces.
            std::string rest = line.substr(first + 4);
            size_t start = rest.find_first_not_of(' ');
            rest = start == std::string::npos ? "" : rest.substr(start);
            if (rest == "cancel") {
                out.file_dialogs.push_back({DialogOutcome::Cancelled, {}});
            } else if (rest == "fail") {
                out.file_dialogs.push_back({DialogOutcome::Failed, {}});
            } else if (!rest.empty()) {
                out.file_dialogs.push_back({DialogOutcome::Chosen, rest});
            } else {
                error = "file needs a path, cancel or fail";
            }
        } else {
            error = "unknown dialog " + kind;
        }
        if (!error.empty()) {
            return {{}, {}, "line " + std::to_string(number) + ": " + error};
        }
    }
    return out;
}

} // namespace tovrel
