/*
 * Turns two small text formats into data: timed platform events and message box answers. The
 * script parser cuts its text into lines, reads a time from each and passes what remains to an
 * action parser, which appends events or returns an error text; an empty error means success.
 * Views into the caller's text are passed along and shortened from the front as words are taken.
 * In both formats the first error ends parsing and discards everything gathered so far.
 */
#include "platform/headless/input_script.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace tovrel {
namespace {

// Carriage return counts as blank, so lines ending in CR LF parse like plain ones. The newline is
// left out because both parsers treat it separately.
bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// Splits off the next word; rest keeps what follows its blank.
std::string_view next_word(std::string_view& rest) {
    while (!rest.empty() && is_blank(rest.front())) {
        rest.remove_prefix(1);
    }
    size_t end = 0;
    while (end < rest.size() && !is_blank(rest[end])) {
        ++end;
    }
    std::string_view word = rest.substr(0, end);
    rest.remove_prefix(end);
    // Only one blank goes, so further ones stay in the rest: "text", three blanks and "hi" yield a
    // text that starts with two blanks.
    if (!rest.empty()) {
        rest.remove_prefix(1);
    }
    return word;
}

// The whole word must be a number that fits T: "12ab", an empty word and an overflowing value all
// give nullopt.
template <typename T> std::optional<T> number(std::string_view word, int base = 10) {
    T value{};
    // from_chars accepts neither a 0x prefix nor a plus sign, so both are taken off first.
    if (base == 16 && (word.starts_with("0x") || word.starts_with("0X"))) {
        word.remove_prefix(2);
    }
    if (word.starts_with('+')) {
        word.remove_prefix(1);
    }
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value, base);
    if (word.empty() || ec != std::errc() || end != word.data() + word.size()) {
        return std::nullopt;
    }
    return value;
}

// Hexadecimal needs its prefix: "0x41" gives 65, while "41" gives 41.
std::optional<int32_t> key_code(std::string_view word) {
    bool hex = word.starts_with("0x") || word.starts_with("0X");
    std::optional<int32_t> code = number<int32_t>(word, hex ? 16 : 10);
    if (!code || *code < 1 || *code > 254) {
        return std::nullopt;
    }
    return code;
}

// An empty word stands for a button left out, so "click 10 20" uses the left one.
std::optional<int32_t> button_code(std::string_view word) {
    if (word.empty() || word == "left") {
        return kMouseLeft;
    }
    if (word == "right") {
        return kMouseRight;
    }
    if (word == "middle") {
        return kMouseMiddle;
    }
    return std::nullopt;
}

// Fills pad only on success; "pad 0 left down" gives {0, 6, true}, as "left" has index 6 in
// kPadControls.
std::string parse_pad(const std::vector<std::string_view>& words, PadControl& pad) {
    std::optional<int32_t> index = words.empty() ? std::nullopt : number<int32_t>(words[0]);
    const char* usage = "pad needs N (0-3), a|b|x|y|up|down|left|right and down or up";
    // The size test must stay ahead of the words[2] comparisons, which would otherwise read past
    // the end of a short line.
    if (!index || *index < 0 || *index > 3 || words.size() != 3 ||
        (words[2] != "down" && words[2] != "up")) {
        return usage;
    }
    for (int32_t c = 0; c < int32_t(std::size(kPadControls)); ++c) {
        if (words[1] == kPadControls[c]) {
            pad = {*index, c, words[2] == "down"};
            return {};
        }
    }
    return usage;
}

// The events of one line after its time, or an error text.
std::string parse_action(std::string_view rest, std::vector<PlatformEvent>& out, PadControl& pad) {
    std::string_view action = next_word(rest);
    // Handled before the rest is split into words, because the payload keeps its inner blanks.
    if (action == "text" || action == "drop") {
        if (rest.empty()) {
            return std::string(action) + " needs a text";
        }
        // Trailing blanks go, among them the carriage return of a CR LF line end.
        while (!rest.empty() && is_blank(rest.back())) {
            rest.remove_suffix(1);
        }
        PlatformEvent e = event_of(action == "text" ? EventKind::TextInput : EventKind::DropFile);
        e.text = rest;
        out.push_back(std::move(e));
        return {};
    }
    std::vector<std::string_view> words;
    for (std::string_view w = next_word(rest); !w.empty(); w = next_word(rest)) {
        words.push_back(w);
    }
    // A missing word reads as empty, which fails the number and name checks below, so the branches
    // need no size test before looking at a word.
    auto word = [&](size_t i) { return i < words.size() ? words[i] : std::string_view(); };
    if (action == "click" || action == "down" || action == "up" || action == "move") {
        std::optional<int32_t> x = number<int32_t>(word(0));
        std::optional<int32_t> y = number<int32_t>(word(1));
        std::optional<int32_t> button = button_code(word(2));
        size_t most = action == "move" ? 2 : 3;
        if (!x || !y || words.size() > most || (action != "move" && !button)) {
            return std::string(action) +
                   (action == "move" ? " needs X Y" : " needs X Y [left|right|middle]");
        }
        // Each pointer action moves first, so a button event follows a move to the same place:
        // "click 5 6" gives MouseMove, MouseDown and MouseUp, all at 5, 6.
        out.push_back(event_of(EventKind::MouseMove, 0, *x, *y));
        if (action == "click" || action == "down") {
            out.push_back(event_of(EventKind::MouseDown, *button, *x, *y));
        }
        if (action == "click" || action == "up") {
            out.push_back(event_of(EventKind::MouseUp, *button, *x, *y));
        }
        return {};
    }
    if (action == "key") {
        std::optional<int32_t> code = key_code(word(0));
        if (!code || words.size() != 2 || (word(1) != "down" && word(1) != "up")) {
            return "key needs VK (1-254) and down or up";
        }
        out.push_back(event_of(word(1) == "down" ? EventKind::KeyDown : EventKind::KeyUp, *code));
        return {};
    }
    if (action == "wheel") {
        // Compared as text, so the sign is required and a plain "1" is refused.
        if (words.size() != 1 || (word(0) != "+1" && word(0) != "-1")) {
            return "wheel needs +1 or -1";
        }
        out.push_back(event_of(EventKind::Wheel, word(0) == "+1" ? 1 : -1));
        return {};
    }
    if (action == "focus") {
        if (words.size() != 1 || (word(0) != "in" && word(0) != "out")) {
            return "focus needs in or out";
        }
        out.push_back(event_of(word(0) == "in" ? EventKind::FocusGained : EventKind::FocusLost));
        return {};
    }
    if (action == "menu") {
        std::optional<int32_t> id = number<int32_t>(word(0));
        if (!id || *id <= 0 || words.size() != 1) {
            return "menu needs the item's ID";
        }
        out.push_back(event_of(EventKind::MenuCommand, *id));
        return {};
    }
    if (action == "pad") {
        std::string error = parse_pad(words, pad);
        if (error.empty()) {
            // The event itself is built without the control's details; those travel in pad, which
            // the caller stores beside the event.
            out.push_back(event_of(EventKind::DeviceChange));
        }
        return error;
    }
    if (action == "close" || action == "leave") {
        if (!words.empty()) {
            return std::string(action) + " takes nothing more";
        }
        out.push_back(event_of(action == "close" ? EventKind::Close : EventKind::MouseLeave));
        return {};
    }
    if (action == "program-exit") {
        std::optional<int32_t> status = number<int32_t>(word(0));
        if (!status || *status < -1 || *status > 255 || words.size() != 1) {
            return "program-exit needs STATUS (-1-255)";
        }
        out.push_back(event_of(EventKind::ProgramEnded, *status));
        return {};
    }
    return action.empty() ? "an action is missing"
                          : "unknown action \"" + std::string(action) + "\"";
}

} // namespace

InputScript parse_input_script(std::string_view text) {
    InputScript script;
    int line_number = 0;
    while (!text.empty()) {
        // Counted before blank and comment lines are skipped, so the number in an error matches
        // the line in the text.
        ++line_number;
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        std::string_view rest = line;
        while (!rest.empty() && is_blank(rest.front())) {
            rest.remove_prefix(1);
        }
        // A # opens a comment only as the first non-blank character; later in a line it belongs to
        // the action's words or text.
        if (rest.empty() || rest.front() == '#') {
            continue;
        }
        std::string_view time = next_word(rest);
        std::optional<uint64_t> at = number<uint64_t>(time);
        std::string error;
        std::vector<PlatformEvent> events;
        // Fresh for each line, so the index stays -1 unless this line is a pad action.
        PadControl pad;
        // number() accepts a leading plus, so a time such as "+500" has to be refused here.
        if (!at || time.starts_with('+')) {
            error = "a time in milliseconds comes first";
        } else {
            error = parse_action(rest, events, pad);
        }
        if (!error.empty()) {
            return {{}, "line " + std::to_string(line_number) + ": " + error};
        }
        for (PlatformEvent& e : events) {
            script.events.push_back({*at, std::move(e), pad});
        }
    }
    // Lines may come in any time order. The sort must be stable, or events sharing a time could
    // swap, such as the press and release of one click.
    std::stable_sort(script.events.begin(), script.events.end(),
                     [](const TimedEvent& a, const TimedEvent& b) { return a.at_ms < b.at_ms; });
    return script;
}

// Answers keep their order and repeats, so "ok, ok" gives two. Words match in lower case only, and
// an empty text gives an empty list without an error.
AnswerList parse_answer_list(std::string_view text) {
    AnswerList list;
    constexpr std::pair<std::string_view, BoxAnswer> kWords[] = {
        {"ok", BoxAnswer::Ok}, {"cancel", BoxAnswer::Cancel}, {"yes", BoxAnswer::Yes},
        {"no", BoxAnswer::No}, {"retry", BoxAnswer::Retry},
    };
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '#') {
            size_t end = text.find('\n', i);
            // Stops on the newline, which the separator branch then skips; a comment on the last
            // line ends the loop.
            i = end == std::string_view::npos ? text.size() : end;
            continue;
        }
        if (is_blank(c) || c == ',' || c == '\n') {
            ++i;
            continue;
        }
        // The character at i is neither a separator nor #, so the word has at least one character
        // and the loop always advances. A # also ends a word: "yes#no" gives just Yes.
        size_t end = i;
        while (end < text.size() && !is_blank(text[end]) && text[end] != ',' && text[end] != '\n' &&
               text[end] != '#') {
            ++end;
        }
        std::string_view word = text.substr(i, end - i);
        auto found = std::find_if(std::begin(kWords), std::end(kWords),
                                  [&](const auto& w) { return w.first == word; });
        if (found == std::end(kWords)) {
            return {{}, "unknown answer \"" + std::string(word) + "\""};
        }
        list.answers.push_back(found->second);
        i = end;
    }
    return list;
}

} // namespace tovrel
