// Face names as scripts give them (Shift-JIS, as the Windows font mapper takes
// them) turned into font files through fontconfig, with the common Windows
// Japanese faces standing for free faces of matching metrics.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace tovrel {

struct FontFile {
    std::string path; // empty when fontconfig found nothing at all
    int index = 0;    // the face inside a collection file
};

class FaceResolver {
  public:
    FaceResolver();
    ~FaceResolver();
    FaceResolver(const FaceResolver&) = delete;
    FaceResolver& operator=(const FaceResolver&) = delete;

    // A family (UTF-8) that replaces the face wherever it is named (the
    // player's "FontFace.<face>" settings); consulted before the built-in table.
    void substitute(std::string face_utf8, std::string family_utf8);
    // The family that a face name stands for, before fontconfig matches it.
    std::string family_of(std::string_view face_sjis) const;
    // The best file for the face; the result of each name is kept.
    const FontFile& resolve(std::string_view face_sjis);
    // Makes the fonts of a file available under their family names to this
    // process only; false when fontconfig refused the file.
    bool add_font_file(const std::string& path);
    // After the font list changed: every name is matched afresh.
    void forget_matches() { resolved_.clear(); }

  private:
    std::map<std::string, std::string> substitutes_; // face (UTF-8) -> family
    std::map<std::string, FontFile, std::less<>> resolved_;
};

} // namespace tovrel
