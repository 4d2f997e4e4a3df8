/*
 * Tests characters against sets held as plain Shift-JIS strings; each default set is converted
 * once, at its first use, and the returned view points into static storage, so callers may keep
 * it.
 */
#include "text/kinsoku.h"

#include "base/cp932.h"
#include "base/sjis.h"

#include <string>

namespace tovrel {

std::string_view default_line_start_forbidden() {
    static const std::string set =
        to_cp932_or_raw("ー、。，．」』）？！ぁぃぅぇぉっゃゅょゎァィゥェォャュョヮヵヶ゛゜ゝゞヽヾ"
                        "〟・…：；‐】〕］｝〉》");
    return set;
}

std::string_view default_line_end_forbidden() {
    static const std::string set = to_cp932_or_raw("「『（【‘“〔［｛〈《");
    return set;
}

bool in_kinsoku_set(std::string_view set, std::string_view text, size_t pos) {
    if (pos + 2 > text.size()) {
        return false;
    }
    return sjis::find(set, text.substr(pos, 2)) != std::string::npos;
}

} // namespace tovrel
