/*
 * Turns a Shift-JIS face name into a font file in two steps: the name is mapped to a family, then
 * fontconfig picks the closest font for that family. FaceResolver keeps each answer under the name
 * as given, so a change to the substitutes or to the fonts has to empty that map.
 */
#include "text/face_resolver.h"

#include "base/cp932.h"

#include <fontconfig/fontconfig.h>

namespace tovrel {
namespace {

struct FaceSubstitute {
    const char* windows_face; // UTF-8
    const char* family;
};

// Windows' Japanese faces, full-width and half-width spellings, and the free
// faces with the same metrics (the IPA faces were drawn to match them).
constexpr FaceSubstitute kSubstitutes[] = {
    {"ＭＳ ゴシック", "IPAGothic"},     {"MS Gothic", "IPAGothic"},
    {"ＭＳ 明朝", "IPAMincho"},         {"MS Mincho", "IPAMincho"},
    {"ＭＳ Ｐゴシック", "IPAPGothic"},  {"MS PGothic", "IPAPGothic"},
    {"ＭＳ Ｐ明朝", "IPAPMincho"},      {"MS PMincho", "IPAPMincho"},
    {"ＭＳ ＵＩ Gothic", "IPAPGothic"}, {"MS UI Gothic", "IPAPGothic"},
    {"メイリオ", "Noto Sans CJK JP"},   {"Meiryo", "Noto Sans CJK JP"},
};

// When nothing matches the family, a Japanese face is better than any other.
constexpr const char* kFallbackFamily = "Noto Sans CJK JP";

} // namespace

FontFile match_font_family(const std::string& family) {
    FontFile found;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // Fontconfig prefers families in the order they were added, so the fallback must come after
    // the requested one.
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(kFallbackFamily));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* best = FcFontMatch(nullptr, pattern, &result);
    if (best) {
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(best, FC_FILE, 0, &file) == FcResultMatch && file) {
            // The string belongs to best, so it is copied before best is destroyed.
            found.path = reinterpret_cast<const char*>(file);
        }
        if (FcPatternGetInteger(best, FC_INDEX, 0, &index) == FcResultMatch) {
            found.index = index;
        }
        FcPatternDestroy(best);
    }
    FcPatternDestroy(pattern);
    return found;
}

void FaceResolver::substitute(std::string face_utf8, std::string family_utf8) {
    substitutes_[std::move(face_utf8)] = std::move(family_utf8);
    // Kept files may come from the old family. Clearing also ends the references that resolve
    // handed out.
    resolved_.clear();
}

std::string FaceResolver::family_of(std::string_view face_sjis) const {
    std::string face = to_utf8_or_raw(face_sjis);
    if (auto it = substitutes_.find(face); it != substitutes_.end()) {
        return it->second;
    }
    // The comparison is exact: "MS Gothic" gives "IPAGothic", but "ms gothic" passes through
    // unchanged for fontconfig to match.
    for (const FaceSubstitute& s : kSubstitutes) {
        if (face == s.windows_face) {
            return s.family;
        }
    }
    return face;
}

const FontFile& FaceResolver::resolve(std::string_view face_sjis) {
    if (auto it = resolved_.find(face_sjis); it != resolved_.end()) {
        return it->second;
    }
    wait_configured();
    // A result with an empty path is kept too, so that name is not matched again until the map is
    // cleared.
    return resolved_.emplace(std::string(face_sjis), match_font_family(family_of(face_sjis)))
        .first->second;
}

bool FaceResolver::add_font_file(const std::string& path) {
    wait_configured();
    bool added =
        FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(path.c_str())) == FcTrue;
    // The new fonts may suit names that were already matched to something else.
    if (added) {
        resolved_.clear();
    }
    return added;
}

} // namespace tovrel
