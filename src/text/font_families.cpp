/*
 * Turns fontconfig's faces into the sorted name lists of the font dialogs. installed_font_families
 * merges the faces that share a first family name into one record, holding the union of their
 * languages, their lowest spacing and whether all of them scale. font_list then puts each record
 * through font_family_listed and keeps the names that pass. Names become Shift-JIS before the
 * filter sees them, because it compares them byte for byte with Shift-JIS names.
 */
#include "text/font_families.h"

#include "base/cp932.h"

#include <algorithm>
#include <fontconfig/fontconfig.h>
#include <map>
#include <optional>
#include <set>

namespace tovrel {
namespace {

// The vertical variants of Windows' Japanese faces.
constexpr char kVerticalMark = '@';

bool fixed_pitch(int32_t spacing) {
    return spacing == kSpacingDual || spacing == kSpacingMono || spacing == kSpacingCharcell;
}

// "メイリオ" in Shift-JIS: a later Windows leaves it out of the lists.
constexpr std::string_view kLeftOutFace = "\x83\x81\x83\x43\x83\x8a\x83\x49";

struct FamilyFaces {
    std::string name_utf8;
    std::set<std::string> langs;
    int32_t spacing = -1; // none seen yet
    bool scalable = true;
};

// Copies the string, since the pattern keeps ownership of the one it hands out. The empty result
// past the last value is what ends the loop in shown_name.
std::optional<std::string> string_at(FcPattern* p, const char* object, int n) {
    FcChar8* s = nullptr;
    if (FcPatternGetString(p, object, n, &s) != FcResultMatch || !s) {
        return std::nullopt;
    }
    return std::string(reinterpret_cast<const char*>(s));
}

// The family's Japanese name when it has one, else its first.
std::string shown_name(FcPattern* p) {
    for (int n = 0;; ++n) {
        std::optional<std::string> family = string_at(p, FC_FAMILY, n);
        if (!family) {
            break;
        }
        // The two properties run in parallel: language n describes family name n.
        std::optional<std::string> lang = string_at(p, FC_FAMILYLANG, n);
        if (lang && lang->starts_with("ja")) {
            return *family;
        }
    }
    return string_at(p, FC_FAMILY, 0).value_or("");
}

void add_langs(FcPattern* p, std::set<std::string>& langs) {
    FcLangSet* set = nullptr;
    if (FcPatternGetLangSet(p, FC_LANG, 0, &set) != FcResultMatch || !set) {
        return;
    }
    // This list is a new one that must be freed here, while set still belongs to the pattern and
    // must not be.
    FcStrSet* names = FcLangSetGetLangs(set);
    FcStrList* list = FcStrListCreate(names);
    while (FcChar8* lang = FcStrListNext(list)) {
        langs.insert(reinterpret_cast<const char*>(lang));
    }
    FcStrListDone(list);
    FcStrSetDestroy(names);
}

} // namespace

// The always-listed name is spared the pitch test only and must still pass the others. With
// proportional 0, a spacing of 100 passes and a spacing of 0 passes only under that name.
bool font_family_listed(const FontFamilyRecord& family, int32_t proportional,
                        std::string_view always_listed) {
    bool japanese = std::find(family.langs.begin(), family.langs.end(), "ja") != family.langs.end();
    if (!japanese || family.name.empty() || family.name[0] == kVerticalMark ||
        family.name == kLeftOutFace || !family.scalable) {
        return false;
    }
    // Every family has a pitch; the flag 0 asks for fixed pitch.
    return proportional != 0 || family.name == always_listed || fixed_pitch(family.spacing);
}

std::vector<std::string> font_list(const std::vector<FontFamilyRecord>& families,
                                   int32_t proportional, std::string_view always_listed) {
    std::vector<std::string> names;
    for (const FontFamilyRecord& f : families) {
        if (font_family_listed(f, proportional, always_listed)) {
            names.push_back(f.name);
        }
    }
    std::sort(names.begin(), names.end());
    // unique drops only neighbouring duplicates, so the sort has to come first. Families with
    // different first names can still share a shown name.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::vector<FontFamilyRecord> installed_font_families() {
    FcInit();
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects =
        FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_LANG, FC_SPACING, FC_SCALABLE, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    // A family is one record however many faces and styles it has.
    std::map<std::string, FamilyFaces> families;
    for (int i = 0; set && i < set->nfont; ++i) {
        FcPattern* face = set->fonts[i];
        std::optional<std::string> key = string_at(face, FC_FAMILY, 0);
        if (!key) {
            continue;
        }
        FamilyFaces& f = families[*key];
        if (f.name_utf8.empty()) {
            f.name_utf8 = shown_name(face);
        }
        add_langs(face, f.langs);
        // A face that states no spacing keeps this value and counts as proportional: after an
        // earlier face with 100, the minimum becomes 0.
        int spacing = kSpacingProportional;
        FcPatternGetInteger(face, FC_SPACING, 0, &spacing);
        // One proportional face makes the family proportional.
        f.spacing = f.spacing < 0 ? spacing : std::min(f.spacing, int32_t(spacing));
        // A face without the property counts as not scalable, and one such face takes the whole
        // family off the lists.
        FcBool scalable = FcFalse;
        FcPatternGetBool(face, FC_SCALABLE, 0, &scalable);
        f.scalable = f.scalable && scalable == FcTrue;
    }
    if (set) {
        // The records hold copies of the names and languages, so nothing points into the set any
        // more.
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);

    std::vector<FontFamilyRecord> records;
    for (auto& [key, f] : families) {
        std::optional<std::string> name = utf8_to_cp932(f.name_utf8);
        if (!name || name->empty()) {
            continue;
        }
        records.push_back({*name, {f.langs.begin(), f.langs.end()}, f.spacing, f.scalable});
    }
    return records;
}

} // namespace tovrel
