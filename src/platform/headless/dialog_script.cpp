/*
 * Turns the text of a dialog script into three ordered lists of answers, reading it line by line.
 * The first word of a line picks the kind of dialog, and the rest becomes steps or, for a file
 * dialog, a single result. Helpers report trouble as a returned string, empty when all went well,
 * and the main loop puts the line number in front. Tab and row numbers, written from 1, leave here
 * counted from 0. A single bad line refuses the whole text.
 */
#include "platform/headless/dialog_script.h"

#include <charconv>
#include <sstream>

namespace tovrel {

namespace {

// Takes the word only if all of it is a decimal number that fits: "-5" passes, while "12x", "+5",
// an empty word and an overflow are refused. After a refusal out may still have changed, as "12x"
// leaves 12 in it.
bool parse_number(const std::string& word, int32_t& out) {
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
    return ec == std::errc() && end == word.data() + word.size();
}

// The lower bound matters to tab and row steps, which subtract 1 and so never yield a negative
// index.
bool parse_index(const std::string& word, int32_t& out) {
    return parse_number(word, out) && out >= 1;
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
            // A missing argument leaves arg empty, which parse_index refuses, so a bare "row" at
            // the end of the line is an error.
            words >> arg;
            if (word == "tab" && arg == "auto") {
                // Same as "tab 11", one past the ten numbered tabs; it is stored as index 10.
                n = 11;
            } else if (!parse_index(arg, n)) {
                return word + " needs a number from 1";
            }
            SlotDialogAction a = word == "tab"   ? SlotDialogAction::Tab
                                 : word == "row" ? SlotDialogAction::Select
                                                 : SlotDialogAction::DoubleClick;
            steps.push_back({a, n - 1});
        } else {
            return "unknown slots step " + word;
        }
    }
    return "";
}

// One step of a "form" line; "" or what is wrong.
std::string parse_form_step(const std::string& text, FormDialogStep& step) {
    std::istringstream words(text);
    std::string word, arg;
    words >> word;
    if (word == "ok" || word == "cancel" || word == "reset") {
        step.action = word == "ok"       ? FormAction::Ok
                      : word == "cancel" ? FormAction::Cancel
                                         : FormAction::Reset;
    } else if (word == "set") {
        std::string value;
        words >> arg >> value;
        step.action = FormAction::Set;
        if (!parse_number(arg, step.id) || !parse_number(value, step.value)) {
            return "set needs a control id and a value";
        }
    } else if (word == "edit") {
        words >> arg;
        step.action = FormAction::Edit;
        if (!parse_number(arg, step.id)) {
            return "edit needs a control id";
        }
        // The rest of the piece is the text, and only the one space after the id is dropped: "edit
        // 7  ab" gives " ab", "edit 7" an empty text. It cannot hold a ";", since parse_form_line
        // has already split there.
        std::getline(words, step.text);
        if (!step.text.empty() && step.text.front() == ' ') {
            step.text.erase(0, 1);
        }
    } else if (word == "tab") {
        words >> arg;
        step.action = FormAction::Tab;
        if (!parse_index(arg, step.value)) {
            return "tab needs a number from 1";
        }
        --step.value;
    } else if (word == "link") {
        words >> arg;
        step.action = FormAction::Link;
        if (!parse_number(arg, step.id)) {
            return "link needs a control id";
        }
    } else if (word == "wait") {
        words >> arg;
        step.action = FormAction::None;
        if (!parse_index(arg, step.value)) {
            return "wait needs milliseconds from 1";
        }
    } else {
        return "unknown form step " + word;
    }
    // An edit step has used up its piece as text; after the others a leftover word, as in "ok
    // now", is an error.
    if (word != "edit" && words >> arg) {
        return "extra words after " + word;
    }
    return "";
}

// The dialog's name and its steps, separated by ";"; "" or what is wrong.
std::string parse_form_line(std::string rest, FormDialogAnswer& answer) {
    size_t start = rest.find_first_not_of(' ');
    rest = start == std::string::npos ? "" : rest.substr(start);
    size_t name_end = rest.find(' ');
    // Without a space after the name, name_end is npos: the whole rest is the name and the dialog
    // gets no steps.
    answer.name = rest.substr(0, name_end);
    if (answer.name.empty()) {
        return "form needs a dialog name";
    }
    std::string steps = name_end == std::string::npos ? "" : rest.substr(name_end + 1);
    std::istringstream parts(steps);
    std::string part;
    while (std::getline(parts, part, ';')) {
        // Blank pieces are passed over, so "ok;" and "ok; ;" both give one step.
        if (part.find_first_not_of(' ') == std::string::npos) {
            continue;
        }
        FormDialogStep step;
        std::string error = parse_form_step(part, step);
        if (!error.empty()) {
            return error;
        }
        answer.steps.push_back(std::move(step));
    }
    return "";
}

} // namespace

DialogScript parse_dialog_script(std::string_view text) {
    DialogScript out;
    std::istringstream lines{std::string(text)};
    std::string line;
    // Blank and comment lines count too, so an error names the line's true place in the text.
    for (int number = 1; std::getline(lines, line); ++number) {
        size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') {
            continue;
        }
        // Without this a "\r\n" line end would stay on a path and "cancel" would not match. The
        // character at first is neither of the two, so the loop stops there at the latest and
        // first stays valid.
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
            // A line without steps still adds an empty list, which uses up one chooser and cancels
            // it.
            out.slot_dialogs.push_back(std::move(steps));
        } else if (kind == "file") {
            // Cut from the line and not read from words, so that a path keeps its inner spaces:
            // "file my save.dat" chooses "my save.dat".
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
        } else if (kind == "form") {
            FormDialogAnswer answer;
            error = parse_form_line(line.substr(first + 4), answer);
            out.form_dialogs.push_back(std::move(answer));
        } else {
            error = "unknown dialog " + kind;
        }
        if (!error.empty()) {
            // A fresh object, so that no answers from earlier lines go out along with the error.
            DialogScript refused;
            refused.error = "line " + std::to_string(number) + ": " + error;
            return refused;
        }
    }
    return out;
}

} // namespace tovrel
