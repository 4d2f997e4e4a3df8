/*
 * Lays out and draws pending text in small steps. Each run of lay_out_line does one thing, such as
 * showing the window, splitting off the speaker's name, clearing a full page or drawing one line,
 * and returns Again so that the handlers of queued events run before the next step. What the steps
 * share lives in the window: the pending slot is rewritten as text is consumed, and quote_flags,
 * continuing and logged carry over between runs. fit_line decides where a line ends and touches no
 * window state.
 */
#include "text/message_layout.h"

#include "base/cp932.h"
#include "base/sjis.h"
#include "base/text_format.h"
#include "text/kinsoku.h"
#include "text/message_records.h"
#include "text/text_render.h"

#include <string>

namespace tovrel {
namespace {

// The marks in Shift-JIS, converted once so that they can be compared with script text byte by
// byte.
struct Marks {
    std::string open_quote = to_cp932_or_raw("「");
    std::string close_quote = to_cp932_or_raw("」");
    std::string open_paren = to_cp932_or_raw("（");
    std::string close_paren = to_cp932_or_raw("）");
    std::string open_double = to_cp932_or_raw("『");
    std::string close_double = to_cp932_or_raw("』");
    std::string dash = to_cp932_or_raw("－");
    std::string wide_blank = to_cp932_or_raw("　");
};

const Marks& marks() {
    static const Marks m;
    return m;
}

bool contains(std::string_view text, std::string_view what) {
    return sjis::find(text, what) != std::string::npos;
}

// pos has to be the start of a character and no greater than the text's size, beyond which compare
// throws.
bool is_char(std::string_view text, size_t pos, std::string_view what) {
    return text.compare(pos, what.size(), what) == 0;
}

// Replaces the first occurrence of from; whether there was one.
bool replace_first(std::string& text, std::string_view from, std::string_view to) {
    size_t at = sjis::find(text, from);
    if (at == std::string::npos) {
        return false;
    }
    text.replace(at, from.size(), to);
    return true;
}

// The replacements of NAMEPOPUP and the bits they collect.
int32_t fold_quotes(std::string& text, bool dash_for_double_open) {
    // Each pair is replaced at most once per call. A text wrapped in both 「（ and ）」 keeps only the
    // parentheses and gets the opening, closing and indent bits. The bits are needed because the
    // marks lay_out_line searches for to open and close a voice passage are gone afterwards.
    const Marks& m = marks();
    int32_t flags = 0;
    if (replace_first(text, m.open_quote + m.open_paren, m.open_paren)) {
        flags |= kOpensVoice | kParenthesesIndent;
    }
    if (replace_first(text, m.open_quote + m.open_double, m.open_double)) {
        flags |= kOpensVoice | kParenthesesIndent;
    }
    if (replace_first(text, m.close_paren + m.close_quote, m.close_paren)) {
        flags |= kClosesVoice | kParenthesesIndent;
    }
    if (replace_first(text, m.close_double + m.close_quote, m.close_double)) {
        flags |= kClosesVoice | kParenthesesIndent;
    }
    if (replace_first(text, m.open_quote + m.open_quote,
                      dash_for_double_open ? std::string_view(m.dash) : std::string_view())) {
        flags |= kOpensVoice;
    }
    if (replace_first(text, m.close_quote + m.close_quote, {})) {
        flags |= kClosesVoice;
    }
    return flags;
}

// "|" stands for a blank in story text.
void blanks_for_bars(std::string& text) {
    // Steps by whole characters, since the second byte of a double-byte character can have the
    // value of "|".
    for (size_t i = 0; i < text.size(); i += sjis::char_length(text, i)) {
        if (text[i] == '|') {
            text[i] = ' ';
        }
    }
}

// what must not be empty, or the loop would never end.
void strip_leading(std::string& text, std::string_view what) {
    size_t n = 0;
    while (text.compare(n, what.size(), what) == 0) {
        n += what.size();
    }
    text.erase(0, n);
}

// Printable ASCII other than the blank; single-byte katakana lie above 0x7F and do not count. pos
// must be inside the text.
bool is_word_char(std::string_view text, size_t pos) {
    auto c = static_cast<unsigned char>(text[pos]);
    return sjis::char_length(text, pos) == 1 && c > ' ' && c < 0x7F;
}

// A character already put on the line. The indent from before it is kept so that taking the
// character back also undoes what a quotation mark did to the indent.
struct Placed {
    size_t pos;
    int32_t advance;
    int32_t indent_before;
};

// A line of single-byte words ends after its last blank rather than inside a word.
void wrap_at_blank(std::string_view text, const std::vector<Placed>& placed, LineFit& fit) {
    // Acts only when the cut falls between two word characters; otherwise the line already ends
    // well.
    if (placed.empty() || fit.bytes >= text.size() || !is_word_char(text, fit.bytes) ||
        !is_word_char(text, placed.back().pos)) {
        return;
    }
    // Looks from the second-last placed character back to index 1. If "ab cd efgh" is cut after
    // "ab cd ef", the blank at index 5 is found, six bytes stay and "efgh" moves down whole.
    // Without a blank the word is split.
    for (size_t j = placed.size() - 1; j-- > 1;) {
        if (text[placed[j].pos] == ' ' && sjis::char_length(text, placed[j].pos) == 1) {
            fit.bytes = placed[j].pos + 1;
            fit.indent = placed[j + 1].indent_before;
            fit.total = 0;
            for (size_t k = 0; k <= j; ++k) {
                fit.total += placed[k].advance;
            }
            return;
        }
    }
}

} // namespace

// Places characters until the room runs out, then may take back one or two so that no forbidden
// character starts or ends the line. The result can be 0 bytes, which the caller answers with a
// new line.
LineFit fit_line(std::string_view text, const std::vector<int32_t>& advances, int32_t avail,
                 int32_t indent, const LineRules& rules) {
    const Marks& m = marks();
    auto starts_banned = [&](size_t pos) {
        return in_kinsoku_set(rules.line_start_forbidden, text, pos);
    };
    auto ends_banned = [&](size_t pos) {
        return in_kinsoku_set(rules.line_end_forbidden, text, pos);
    };
    const int32_t k = rules.kinsoku_type;
    const int32_t cell = 2 * rules.cell_width;
    std::vector<Placed> placed;
    LineFit fit;
    fit.indent = indent;
    size_t refused = std::string_view::npos; // the character that did not fit
    bool zone_break = false;
    size_t index = 0;
    for (size_t i = 0; i < text.size(); ++index) {
        size_t n = sjis::char_length(text, i);
        // A character without a measured advance counts as 0 wide.
        int32_t a = index < advances.size() ? advances[index] : 0;
        bool after_end_banned = !placed.empty() && ends_banned(placed.back().pos);
        // From type 2 on, the line's last k cells are a zone that ordinary characters do not
        // enter. With avail 400, a cell of 20 and k 2, the line breaks at the first character
        // reaching past 360, unless that character may not start a line or the one before may not
        // end one.
        if (k >= 2 && fit.total + a > avail - k * cell && !after_end_banned && !starts_banned(i)) {
            zone_break = true;
            break;
        }
        if (fit.total + a > avail) {
            refused = i;
            break;
        }
        fit.total += a;
        placed.push_back({i, a, fit.indent});
        bool opens = is_char(text, i, m.open_quote) ||
                     (rules.parentheses_indent && is_char(text, i, m.open_paren));
        bool closes = is_char(text, i, m.close_quote) ||
                      (rules.parentheses_indent && is_char(text, i, m.close_paren));
        if (opens) {
            // total already includes the mark, so the following lines align just behind it: a mark
            // 20 wide at the window's left gives an indent of 20 when indent_offset is 0.
            fit.indent =
                rules.space_indent == 1 ? rules.indent_offset + rules.line_offset + fit.total : 0;
        } else if (closes) {
            fit.indent = 0;
        }
        i += n;
        fit.bytes = i;
    }
    // A zone break has already checked both sides of the cut, so only the other endings are
    // examined.
    if (!zone_break && !placed.empty()) {
        const Placed& p = placed.back();
        bool next_banned = refused != std::string_view::npos && starts_banned(refused);
        // Type 0 corrects only a forbidden ending or start. The other types also keep the last
        // cell free for a character that may not start a line: with avail 400, a total of 390 and
        // a cell of 20, an ordinary last character is taken back.
        bool adjust = k == 0
                          ? ends_banned(p.pos) || next_banned
                          : !(avail >= fit.total + cell || (starts_banned(p.pos) && !next_banned));
        if (adjust && placed.size() >= 2) {
            const Placed& q = placed[placed.size() - 2];
            if (!ends_banned(q.pos)) {
                fit.bytes = p.pos;
                fit.total -= p.advance;
                fit.indent = p.indent_before;
                placed.pop_back();
            } else if (k != 0) {
                // Taking back the last character alone would leave one at the end that may not
                // stand there, so both go.
                fit.bytes = q.pos;
                fit.total -= p.advance + q.advance;
                fit.indent = q.indent_before;
                placed.resize(placed.size() - 2);
            }
        }
    }
    if (rules.word_wrap) {
        wrap_at_blank(text, placed, fit);
    }
    return fit;
}

TextStep lay_out_line(Text& t, Vm& vm, ScriptThread& thread) {
    MessageWindow& w = t.window;
    FontContext& c = w.console;
    const Marks& m = marks();
    if (!has_pending(w.slots)) {
        return TextStep::Done;
    }
    if (pending_text(w.slots).empty()) {
        release_pending(w.slots);
        w.quote_flags = 0;
        w.continuing = false;
        return TextStep::Done;
    }
    CodePos here = thread.frames.empty() ? CodePos{} : thread.frames.back().pos;
    // logged holds the position of the instruction whose text is already in the log, so repeated
    // runs do not add it again. During a replay nothing may be added, because appending moves
    // every log offset, the replay cursor's included.
    if (here != w.logged && w.replaying == 0 && w.log_suspension == 0) {
        append_text_entry(w.log, pending_text(w.slots));
        w.logged = here;
    }
    if (!w.shown && w.replaying == 0) {
        queue_event(w, "window_show", {int_value(0), int_value(0)});
        w.shown = true;
        return TextStep::Again;
    }
    std::string text(pending_text(w.slots));
    blanks_for_bars(text);
    if (contains(text, m.open_quote)) {
        w.in_quote = true;
    }
    if (contains(text, m.close_quote)) {
        w.in_quote = false;
    }
    // Whatever stands before the opening mark is the speaker's name. It is cut from the pending
    // text, so on the next run the mark is at 0 and the text goes on to fold_quotes.
    if (w.settings.name_popup == 1) {
        size_t at = sjis::find(text, m.open_quote);
        if (at != std::string::npos && at != 0) {
            queue_event(w, "speaker_name", {string_value(new_string(text.substr(0, at)))});
            rewrite_pending(w.slots, std::string_view(text).substr(at));
            return TextStep::Again;
        }
        // Collected with |= because the folded text is written back and later runs no longer find
        // the pairs.
        w.quote_flags |= fold_quotes(text, w.replaying > 0);
    }
    rewrite_pending(w.slots, text);

    bool choice_skip = vm.sched.skip.choice;
    // A line needs the character size below the pen: with top 0, a box 120 high and size 24, y 96
    // still fits and anything larger starts a new page.
    if (c.y > c.top + c.box_height - c.size) {
        if (!choice_skip) {
            report(vm, sjis_text("message : ページからはみ出しました"));
        }
        c.x = c.left;
        c.y = c.top;
        c.indent = 0;
        if (!choice_skip && vm.debug.settings.debug_mode && w.hooks.show_title) {
            w.hooks.show_title(script_line(thread));
        }
        queue_event(w, "window_clear", {});
        return TextStep::Again;
    }
    bool unread = false;
    if (choice_skip) {
        // The emptied text is written back, so this run places 0 bytes and the next one finds an
        // empty slot, releases it and ends.
        text.clear();
        unread = !vm.already_read;
    }
    bool line_start = c.x == c.left + c.indent;
    // The indent already moves the line in, so blanks written by hand at its start would move it
    // twice.
    if (w.settings.space_indent == 1 && c.indent != 0 && line_start) {
        strip_leading(text, m.wide_blank);
        strip_leading(text, " ");
        strip_leading(text, m.wide_blank);
    }
    if (w.settings.word_wrap && w.continuing && line_start) {
        strip_leading(text, " ");
    }
    // fit.bytes is counted in the stripped text, so the slot must hold the same text before
    // drop_pending_front removes that many bytes.
    rewrite_pending(w.slots, text);

    // Fills t.advances, which fit_line reads by character index; it therefore has to follow every
    // change to the text.
    measure_layout(t, c, text);
    LineRules rules;
    rules.kinsoku_type = w.settings.kinsoku_type;
    rules.cell_width = c.width;
    rules.space_indent = w.settings.space_indent;
    rules.indent_offset = w.settings.indent_offset;
    rules.line_offset = c.x - c.left;
    rules.parentheses_indent = (w.quote_flags & kParenthesesIndent) != 0;
    rules.word_wrap = w.settings.word_wrap;
    rules.line_start_forbidden = w.settings.line_start_forbidden;
    rules.line_end_forbidden = w.settings.line_end_forbidden;
    LineFit fit = fit_line(text, t.advances, c.left + c.box_width - c.x, c.indent, rules);
    bool rest = fit.bytes < text.size();

    if (fit.bytes == 0) {
        newline_position(w);
        if (unread) {
            queue_event(w, "unread_skipped", {});
        }
        return TextStep::Again;
    }
    if (rest && c.fill != 0) {
        set_line_extent(t, c.left + c.box_width - c.x);
    }
    std::string_view line = std::string_view(text).substr(0, fit.bytes);
    if (w.first_line && w.log_suspension == 0) {
        w.first_line_text.append(
            line.substr(0, kSlotBytes - 1 - std::min(w.first_line_text.size(), kSlotBytes - 1)));
    }
    // The passage starts at the pen's current line. The bit is cleared at once so that later lines
    // of the same text do not open another.
    if (contains(line, m.open_quote) || (w.quote_flags & kOpensVoice) != 0) {
        open_line_voice(w.voices, c.y);
        w.quote_flags &= ~kOpensVoice;
    }
    DrawnText drawn = draw_text(t, c, c.page, line);
    // When the closing mark was folded away its place is unknown, so the passage ends with the
    // last line of the text. This happens before newline_position, while c.y is still the drawn
    // line.
    if (contains(line, m.close_quote) || ((w.quote_flags & kClosesVoice) != 0 && !rest)) {
        close_line_voice(w.voices, c.y, c.pitch);
    }
    c.indent = fit.indent;
    if (!rest) {
        release_pending(w.slots);
        w.quote_flags = 0;
        w.continuing = false;
        c.x += drawn.advance;
        // Forgets the position, so that a script returning to this instruction has its text logged
        // again.
        w.logged = {};
    } else {
        drop_pending_front(w.slots, fit.bytes);
        newline_position(w);
        w.continuing = true;
    }
    Rect r = drawn.rect;
    queue_event(w, "line_drawn",
                {int_value(c.page), int_value(r.x), int_value(r.y), int_value(r.width),
                 int_value(r.height), int_value(c.nowait)});
    // Again even after the last line: the next run finds nothing pending and returns Done.
    return TextStep::Again;
}

} // namespace tovrel
