// The font families that the font dialogs list: every family fontconfig knows
// (the game's own loaded fonts among them) that passes the font filter, named
// in Shift-JIS, in one order from run to run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tovrel {

// fontconfig's spacing values.
inline constexpr int32_t kSpacingProportional = 0;
inline constexpr int32_t kSpacingDual = 90;
inline constexpr int32_t kSpacingMono = 100;
inline constexpr int32_t kSpacingCharcell = 110;

struct FontFamilyRecord {
    std::string name;               // Shift-JIS: the Japanese name when the family has one
    std::vector<std::string> langs; // the languages it covers, "ja", "en", ...
    int32_t spacing = kSpacingProportional;
    bool scalable = true;
};

// The filter of both font lists: Japanese, not a vertical variant ("@..."),
// not "メイリオ", scalable; with proportional 0 only fixed-pitch families,
// except the always-listed name (compared exactly).
bool font_family_listed(const FontFamilyRecord& family, int32_t proportional,
                        std::string_view always_listed);

// The names that pass, sorted by their bytes, each once.
std::vector<std::string> font_list(const std::vector<FontFamilyRecord>& families,
                                   int32_t proportional, std::string_view always_listed);

// One record per family of fontconfig's current font set; families whose
// name has no Shift-JIS form are left out.
std::vector<FontFamilyRecord> installed_font_families();

} // namespace tovrel
