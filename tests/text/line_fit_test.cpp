// The line layout's choice of where a line ends, on characters of fixed
// advances: full-width 20 pixels, single-byte 10, a box of 100 pixels.
#include "base/cp932.h"
#include "base/sjis.h"
#include "text/kinsoku.h"
#include "text/message_layout.h"

#include <gtest/gtest.h>

namespace tovrel::test {
namespace {

// Gives one advance per character, not per byte, by stepping over whole characters: a kana
// followed by \"a\" is three bytes but yields {20, 10}.
std::vector<int32_t> advances_of(std::string_view sjis_text) {
    std::vector<int32_t> out;
    for (size_t i = 0; i < sjis_text.size(); i += sjis::char_length(sjis_text, i)) {
        out.push_back(sjis::char_length(sjis_text, i) == 2 ? 20 : 10);
    }
    return out;
}

LineRules rules_for(int32_t kinsoku_type) {
    LineRules r;
    r.kinsoku_type = kinsoku_type;
    r.cell_width = 10;
    r.line_start_forbidden = default_line_start_forbidden();
    r.line_end_forbidden = default_line_end_forbidden();
    return r;
}

// The part of the text that the line takes, as UTF-8.
std::string line_of(const std::string& utf8, const LineRules& rules, int32_t indent = 0,
                    LineFit* fit_out = nullptr) {
    // The line is measured and cut in CP932, because fit.bytes counts bytes of that encoding. Five
    // kana are 10 bytes there but 15 in UTF-8, so cutting the UTF-8 text at the same count would
    // split a character.
    std::string text = to_cp932_or_raw(utf8);
    LineFit fit = fit_line(text, advances_of(text), 100, indent, rules);
    if (fit_out) {
        *fit_out = fit;
    }
    return to_utf8_or_raw(text.substr(0, fit.bytes));
}

TEST(LineFit, KinsokuTypesCarryTheCharactersTheirRulesSay) {
    struct Case {
        int32_t kinsoku_type;
        const char* text;
        const char* line;
        const char* why;
    };
    // Five full-width characters fill the 100 pixels. Type 0 uses all of them, type 1 stops
    // ordinary text at 80 and type 2 at 60. The forbidden characters then shift that end: under
    // type 2 a full stop and closing quote after 60 pixels still join the line and bring it to
    // 100, while under type 0 a full stop that would start the next line pulls one character down
    // and leaves 80.
    const Case cases[] = {
        {0, "あいうえおか", "あいうえお", "filled to the edge"},
        {0, "あいうえお", "あいうえお", "text ending at the edge stays"},
        {0, "あいうえ「か", "あいうえ", "an opening quote goes to the next line"},
        {0, "あいうえお。", "あいうえ", "a full stop takes the character before it along"},
        {0, "あいう「「か", "あいう「「", "two are never carried"},
        {1, "あいうえお", "あいうえ", "the last cell hangs: an ordinary character moves on"},
        {1, "あいうえ。", "あいうえ。", "a line-start forbidden character may hang"},
        {1, "あいう「えお", "あいう", "a quote before the carried one goes with it"},
        {1, "あいうえおか", "あいうえ", "the hanging cell stays free"},
        {2, "あいうえおか", "あいう", "the zone of two cells ends the line at a break"},
        {2, "あいう。」か", "あいう。」", "forbidden breaks run on into the zone"},
        {2, "あい「うえおか", "あい「う", "no break after an opening quote in the zone"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(line_of(c.text, rules_for(c.kinsoku_type)), c.line)
            << "type " << c.kinsoku_type << ": " << c.why;
    }
}

TEST(LineFit, QuotesSetTheIndentOfTheLinesThatFollow) {
    struct Case {
        const char* text;
        int32_t space_indent, indent_offset, line_offset, start_indent;
        bool parentheses;
        int32_t indent;
        const char* why;
    };
    // The indent is the line offset plus the advances up to and including the quote, plus the
    // indent offset: 20 + 5 = 25 in the second case, 40 + 20 + 20 = 80 in the fourth. In the last
    // case the quote itself moves to the next line, so this line holds none.
    const Case cases[] = {
        {"「あいうえおか", 1, 0, 0, 0, false, 20, "under the first character after the quote"},
        {"「あいうえおか", 1, 5, 0, 0, false, 25, "with the env's offset"},
        {"「あいうえおか", 0, 5, 0, 0, false, 0, "no indent without SPACEINDENT"},
        {"あ「いうえおか", 1, 0, 40, 0, false, 80, "counted from the window's left"},
        {"あい」うえおか", 1, 0, 0, 20, false, 0, "the closing quote ends it"},
        {"（あいうえおか", 1, 0, 0, 0, true, 20, "parentheses of a folded quote"},
        {"（あいうえおか", 1, 0, 0, 0, false, 0, "plain parentheses"},
        {"あいうえ「か", 1, 0, 0, 0, false, 0, "a carried quote sets nothing yet"},
    };
    for (const Case& c : cases) {
        LineRules r = rules_for(0);
        r.space_indent = c.space_indent;
        r.indent_offset = c.indent_offset;
        r.line_offset = c.line_offset;
        r.parentheses_indent = c.parentheses;
        LineFit fit;
        line_of(c.text, r, c.start_indent, &fit);
        EXPECT_EQ(fit.indent, c.indent) << c.why;
    }
}

TEST(LineFit, WordWrapBreaksEnglishAtBlanksOnlyWhenAsked) {
    struct Case {
        bool word_wrap;
        const char* text;
        const char* line;
    };
    // Ten single-byte characters fill the box. With wrapping the line goes back to just after the
    // last blank, which stays at its end: \"The cat sa\" becomes \"The cat \". A word longer than
    // the box has no such blank and is cut at the edge. In the mixed text the \"c\" would still
    // fit at 90 to 100 pixels, but the word moves down whole.
    const Case cases[] = {
        {false, "The cat sat on the mat.", "The cat sa"},
        {true, "The cat sat on the mat.", "The cat "},
        {true, "Extraordinarily long", "Extraordin"},
        {true, "Ten chars! and more", "Ten chars!"},
        {true, "猫がいる cat", "猫がいる "},
    };
    for (const Case& c : cases) {
        LineRules r = rules_for(0);
        r.word_wrap = c.word_wrap;
        EXPECT_EQ(line_of(c.text, r), c.line) << c.text;
    }
}

} // namespace
} // namespace tovrel::test
