/*
 * Builds the ordered list of characters to render ahead, each as its own Shift-JIS string. Marks
 * and quotation marks come from literals, kana from code ranges with exclusions, and kanji from a
 * scan that converts each code and keeps those in the CJK block until the quota is met.
 */
#include "text/startup_characters.h"

#include "base/cp932.h"
#include "base/sjis.h"

#include <cstdint>

namespace tovrel {
namespace {

constexpr const char* kMarks = "　、。・：？！゛々ー―～…“”（）｛｝「」『』＝＜＞％＆☆♪ｗ";
constexpr size_t kKanji = 2029;

void add_chars(std::vector<std::string>& out, const std::string& sjis) {
    for (size_t i = 0; i < sjis.size();) {
        size_t n = sjis::char_length(sjis, i);
        out.push_back(sjis.substr(i, n));
        i += n;
    }
}

std::string two_bytes(uint16_t code) {
    return {char(code >> 8), char(code & 0xFF)};
}

// Every code of the range that is a character, but the excluded ones.
void add_range(std::vector<std::string>& out, uint16_t from, uint16_t to,
               std::initializer_list<uint16_t> excluded) {
    // The counter is wider than the codes, so a range ending at 0xFFFF would still end.
    for (uint32_t c = from; c <= to; ++c) {
        uint8_t trail = uint8_t(c & 0xFF);
        // A Shift-JIS trail byte lies between 0x40 and 0xFC and is not 0x7F; other values form no
        // character.
        if (trail < 0x40 || trail == 0x7F || trail > 0xFC) {
            continue;
        }
        bool skip = false;
        for (uint16_t e : excluded) {
            skip |= e == c;
        }
        if (!skip) {
            out.push_back(two_bytes(uint16_t(c)));
        }
    }
}

bool is_kanji(const std::string& sjis) {
    std::optional<std::string> u = cp932_to_utf8(sjis);
    if (!u || u->size() != 3) {
        return false;
    }
    // Unpacks three-byte UTF-8 by hand: code 0x889F converts to E4 BA 9C, which gives 0x4E9C and
    // passes.
    uint32_t cp = (uint32_t(uint8_t((*u)[0]) & 0x0F) << 12) |
                  (uint32_t(uint8_t((*u)[1]) & 0x3F) << 6) | (uint8_t((*u)[2]) & 0x3F);
    return cp >= 0x4E00 && cp <= 0x9FFF;
}

std::vector<std::string> make_list() {
    std::vector<std::string> out;
    add_chars(out, to_cp932_or_raw(kMarks));
    // ぁ to ん without ぢ, ゎ, ゐ, ゑ; ァ to ヶ without ヂ, ヮ, ヰ, ヱ, ヵ.
    add_range(out, 0x829F, 0x82F1, {0x82C0, 0x82EC, 0x82EE, 0x82EF});
    add_range(out, 0x8340, 0x8396, {0x8361, 0x838E, 0x8390, 0x8391, 0x8395});
    add_chars(out, to_cp932_or_raw("〝〟"));
    size_t kanji = 0;
    for (uint32_t c = 0x889F; kanji < kKanji && c <= 0x9872; ++c) {
        uint8_t trail = uint8_t(c & 0xFF);
        if (trail < 0x40 || trail == 0x7F || trail > 0xFC) {
            continue;
        }
        std::string ch = two_bytes(uint16_t(c));
        if (is_kanji(ch)) {
            out.push_back(ch);
            ++kanji;
        }
    }
    return out;
}

} // namespace

const std::vector<std::string>& startup_characters() {
    // Built on the first call; C++ makes this initialisation thread-safe, which matters as the
    // worker thread calls it too.
    static const std::vector<std::string> list = make_list();
    return list;
}

} // namespace tovrel
